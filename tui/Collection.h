// Collections of pointers. TNSCollection holds items it does not delete; TCollection deletes its
// items with freeItem. An index outside the collection reaches error(), which throws
// std::out_of_range.
#pragma once

#include <vector>

namespace tui {

using ccIndex = int;
constexpr int coIndexError = 1;
constexpr int coOverflow = 2;

class TNSCollection {
public:
    TNSCollection(ccIndex aLimit = 10, ccIndex aDelta = 5);
    virtual ~TNSCollection();
    TNSCollection(const TNSCollection&) = delete;
    TNSCollection& operator=(const TNSCollection&) = delete;

    void* at(ccIndex index) const;
    virtual ccIndex indexOf(void* item) const;
    void atFree(ccIndex index);
    void atRemove(ccIndex index);
    void remove(void* item);
    void removeAll();
    void free(void* item);
    void freeAll();
    void atInsert(ccIndex index, void* item);
    void atPut(ccIndex index, void* item);
    // Appends the item; returns its index.
    virtual ccIndex insert(void* item);
    // Called for an index outside the collection.
    [[noreturn]] virtual void error(ccIndex code, ccIndex info) const;
    void* firstThat(bool (*test)(void*, void*), void* arg) const;
    void* lastThat(bool (*test)(void*, void*), void* arg) const;
    void forEach(void (*action)(void*, void*), void* arg);
    ccIndex getCount() const { return static_cast<ccIndex>(items_.size()); }
    void pack();
    void setLimit(ccIndex aLimit);

protected:
    virtual void freeItem(void* item);

    // Deletes the items with freeItem (called from the destructor of a collection that owns its
    // items, where its own freeItem is still reachable).
    void shutDown();
    bool shouldDelete = false;
    ccIndex delta;

private:
    std::vector<void*> items_;
};

// A collection that owns its items: a derived class overrides freeItem for its item type and
// calls shutDown() in its destructor.
class TCollection : public TNSCollection {
public:
    TCollection(ccIndex aLimit = 10, ccIndex aDelta = 5) : TNSCollection(aLimit, aDelta) {
        shouldDelete = true;
    }
};

// A collection of texts (char arrays allocated with new[], NUL-terminated UTF-8) that it owns.
class TStringCollection : public TCollection {
public:
    TStringCollection(ccIndex aLimit = 10, ccIndex aDelta = 5) : TCollection(aLimit, aDelta) {}
    ~TStringCollection() override;
    // Appends a copy of the text.
    ccIndex insertText(const char* text);
    const char* textAt(ccIndex index) const { return static_cast<const char*>(at(index)); }

protected:
    void freeItem(void* item) override;
};

}  // namespace tui
