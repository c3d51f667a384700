#include "tui/Collection.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace tui {

TNSCollection::TNSCollection(ccIndex aLimit, ccIndex aDelta) : delta(aDelta) {
    if (aLimit > 0) items_.reserve(static_cast<std::size_t>(aLimit));
}

TNSCollection::~TNSCollection() = default;

void TNSCollection::shutDown() {
    if (shouldDelete) freeAll();
    removeAll();
}

void* TNSCollection::at(ccIndex index) const {
    if (index < 0 || index >= getCount()) error(coIndexError, index);
    return items_[static_cast<std::size_t>(index)];
}

// Compares addresses, not contents, so an equal text at another address is not found; of
// duplicates the first position wins.
ccIndex TNSCollection::indexOf(void* item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<ccIndex>(it - items_.begin());
}

// at() checks the range, and the slot is gone before freeItem runs, so the collection does not
// hold a pointer to a deleted item.
void TNSCollection::atFree(ccIndex index) {
    void* item = at(index);
    atRemove(index);
    freeItem(item);
}

void TNSCollection::atRemove(ccIndex index) {
    if (index < 0 || index >= getCount()) error(coIndexError, index);
    items_.erase(items_.begin() + index);
}

void TNSCollection::remove(void* item) {
    const ccIndex i = indexOf(item);
    if (i >= 0) atRemove(i);
}

void TNSCollection::removeAll() {
    items_.clear();
}

void TNSCollection::free(void* item) {
    remove(item);
    freeItem(item);
}

void TNSCollection::freeAll() {
    std::vector<void*> items;
    // The swap empties the collection before the first freeItem call, so code reached from there
    // sees no half-deleted items.
    items.swap(items_);
    for (void* item : items) freeItem(item);
}

void TNSCollection::atInsert(ccIndex index, void* item) {
    // An index equal to getCount() is accepted here and appends; atPut rejects it because there is
    // no slot to overwrite.
    if (index < 0 || index > getCount()) error(coIndexError, index);
    items_.insert(items_.begin() + index, item);
}

void TNSCollection::atPut(ccIndex index, void* item) {
    if (index < 0 || index >= getCount()) error(coIndexError, index);
    items_[static_cast<std::size_t>(index)] = item;
}

ccIndex TNSCollection::insert(void* item) {
    items_.push_back(item);
    return getCount() - 1;
}

void TNSCollection::error(ccIndex code, ccIndex info) const {
    throw std::out_of_range("collection error " + std::to_string(code) + " at index " +
                            std::to_string(info));
}

void* TNSCollection::firstThat(bool (*test)(void*, void*), void* arg) const {
    for (void* item : items_)
        if (test(item, arg)) return item;
    return nullptr;
}

void* TNSCollection::lastThat(bool (*test)(void*, void*), void* arg) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (test(*it, arg)) return *it;
    return nullptr;
}

void TNSCollection::forEach(void (*action)(void*, void*), void* arg) {
    // Iterates over a copy so that action may insert or remove items; firstThat and lastThat walk
    // the live vector, so their test must not.
    const std::vector<void*> items = items_;
    for (void* item : items) action(item, arg);
}

void TNSCollection::pack() {
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
}

void TNSCollection::setLimit(ccIndex aLimit) {
    if (aLimit > getCount()) items_.reserve(static_cast<std::size_t>(aLimit));
}

void TNSCollection::freeItem(void*) {}

TStringCollection::~TStringCollection() {
    shutDown();
}

ccIndex TStringCollection::insertText(const char* text) {
    const std::size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    // The extra byte carries the terminating NUL along; the new[] above pairs with delete[] in
    // freeItem.
    std::memcpy(copy, text, n + 1);
    return insert(copy);
}

void TStringCollection::freeItem(void* item) {
    delete[] static_cast<char*>(item);
}

}  // namespace tui
