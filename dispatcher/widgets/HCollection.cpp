/*
 * Stores value and text pairs as heap-allocated items behind untyped pointers, which item() casts
 * back and freeItem deletes. Appending goes through add(value, text), the one place that allocates
 * an item, so the constructor and assign end up with copies of the texts they are given. The two
 * fixed lists are built on first use and then shared read-only.
 */
#include "dispatcher/widgets/HCollection.h"

#include <algorithm>
#include <string>

#include "tui/Text.h"

namespace kordo {

THCollection::THCollection(std::initializer_list<std::pair<std::int32_t, const char*>> items) {
    for (const auto& [value, text] : items) add(value, text);
}

THCollection::~THCollection() {
    // Shutting down here, not in the base destructor, lets virtual calls still reach this class's
    // freeItem.
    shutDown();
}

void THCollection::freeItem(void* p) {
    delete static_cast<Item*>(p);
}

void THCollection::add(std::int32_t value, std::string_view text) {
    insert(new Item{value, TStr(text)});
}

void THCollection::add(std::string_view text) {
    add(count(), text);
}

void THCollection::addNumber(std::int32_t value, std::int32_t number) {
    add(value, std::to_string(number));
}

int THCollection::indexOf(std::int32_t value) const {
    for (int i = 0; i < count(); ++i) {
        if (item(i).value == value) return i;
    }
    return 0;
}

const char* THCollection::textAt(int index) const {
    return item(index).text.c_str();
}

std::int32_t THCollection::valueAt(int index) const {
    return item(index).value;
}

void THCollection::setTextAt(int index, std::string_view text) {
    item(index).text.set(text);
}

void THCollection::setValueAt(int index, std::int32_t value) {
    item(index).value = value;
}

int THCollection::widest() const {
    int w = 0;
    for (int i = 0; i < count(); ++i) w = std::max(w, tui::strwidth(item(i).text.view()));
    return w;
}

void THCollection::assign(const THCollection& other) {
    // Freeing first would destroy the source of a self-assignment.
    if (this == &other) return;
    freeAll();
    for (int i = 0; i < other.count(); ++i) add(other.valueAt(i), other.item(i).text.view());
}

const THCollection& NoYesList() {
    static const THCollection list{{0, "нет"}, {1, "есть"}};
    return list;
}

const THCollection& CheckList() {
    static const THCollection list{{0, "[ ]"}, {1, "[X]"}};
    return list;
}

}  // namespace kordo
