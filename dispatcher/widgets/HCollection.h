// An ordered list of value and text pairs: the items of choice fields and the headings of tables.
#pragma once

#include <cstdint>
#include <string_view>

#include "dispatcher/widgets/Mem.h"
#include "tui/Collection.h"

namespace kordo {

// A toolkit collection that owns its items; an index outside it reaches the collection's index
// error.
class THCollection : public tui::TCollection {
public:
    struct Item {
        std::int32_t value;
        TStr text;
    };

    THCollection() = default;
    THCollection(std::initializer_list<std::pair<std::int32_t, const char*>> items);
    ~THCollection() override;

    // Appends (value, text).
    void add(std::int32_t value, std::string_view text);
    // Appends text with the current number of items as its value.
    void add(std::string_view text);
    // Appends value with its decimal text.
    void addNumber(std::int32_t value, std::int32_t number);

    // The first item with the value, or 0 (the first item) when none has it.
    int indexOf(std::int32_t value) const;
    using tui::TCollection::indexOf;  // the index of an item pointer
    const char* textAt(int index) const;
    std::int32_t valueAt(int index) const;
    void setTextAt(int index, std::string_view text);
    void setValueAt(int index, std::int32_t value);
    // The length of the longest text in characters (as the screen shows them).
    int widest() const;
    // Drops every item and copies those of other.
    void assign(const THCollection& other);

    int count() const { return getCount(); }
    bool empty() const { return getCount() == 0; }
    const Item& item(int index) const { return *static_cast<const Item*>(at(index)); }
    Item& item(int index) { return *static_cast<Item*>(at(index)); }

protected:
    void freeItem(void* p) override;
};

// The fixed lists of the toggle and choice fields: "нет"/"есть" and "[ ]"/"[X]".
const THCollection& NoYesList();
const THCollection& CheckList();

}  // namespace kordo
