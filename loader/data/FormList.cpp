#include "loader/data/FormList.h"

#include <limits>
#include <ostream>
#include <stdexcept>

namespace zemtab {

TFormList::TFormList(std::initializer_list<std::string_view> cells) {
    for (std::string_view c : cells) Append(c);
}

void TFormList::MakeRoom(std::size_t more) const {
    if (more > std::numeric_limits<std::uint32_t>::max() - bytes_.size()) {
        throw std::length_error("form column over 4 GiB");
    }
}

void TFormList::ShiftEnds(std::size_t from, std::ptrdiff_t by) {
    for (std::size_t j = from; j < ends_.size(); ++j) {
        ends_[j] = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(ends_[j]) + by);
    }
}

void TFormList::Append(std::string_view text) {
    MakeRoom(text.size());
    bytes_.append(text);
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

void TFormList::Insert(std::size_t i, std::string_view text) {
    if (i >= size()) {
        Append(text);
        return;
    }
    MakeRoom(text.size());
    const std::size_t from = i == 0 ? 0 : ends_[i - 1];
    bytes_.insert(from, text);
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(i),
                 static_cast<std::uint32_t>(from + text.size()));
    ShiftEnds(i + 1, static_cast<std::ptrdiff_t>(text.size()));
}

void TFormList::Erase(std::size_t i) {
    const std::size_t length = Cell(i).size();
    const std::size_t from = ends_[i] - length;
    bytes_.erase(from, length);
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(i));
    ShiftEnds(i, -static_cast<std::ptrdiff_t>(length));
}

void TFormList::Set(std::size_t i, std::string_view text) {
    const std::size_t length = Cell(i).size();
    const std::size_t from = ends_[i] - length;
    if (text.size() > length) MakeRoom(text.size() - length);
    bytes_.replace(from, length, text);
    if (text.size() != length) {
        ShiftEnds(i,
                  static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(length));
    }
}

std::string TFormList::at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("form column");
    return (*this)[i];
}

void TFormList::Clear() {
    // Fresh objects are assigned because clear() would keep the capacity.
    bytes_ = std::string();
    ends_ = std::vector<std::uint32_t>();
}

void TFormList::Reserve(std::size_t cells, std::size_t bytes) {
    // reserve() takes a total, hence the current size is added.
    ends_.reserve(ends_.size() + cells);
    bytes_.reserve(bytes_.size() + bytes);
}

void TFormList::Shrink() {
    bytes_.shrink_to_fit();
    ends_.shrink_to_fit();
}

void PrintTo(const TFormList& list, std::ostream* out) {
    *out << '{';
    for (std::size_t i = 0; i < list.size(); ++i)
        *out << (i == 0 ? "\"" : ", \"") << list.Cell(i) << '"';
    *out << '}';
}

}  // namespace zemtab
