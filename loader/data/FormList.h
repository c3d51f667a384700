// One column of a form: one text per row. The texts are kept end to end in one run of bytes with
// the end of each, so a row costs its text and four bytes: a form file within the input cap can
// hold tens of millions of one-digit cells, and a string object apiece would cost ten times the
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace zemtab {

class TFormList {
public:
    // Walks the cells in order; each is handed out as a string of its own.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string;

        const_iterator() = default;
        const_iterator(const TFormList* list, std::size_t at) : list_(list), at_(at) {}
        std::string operator*() const { return std::string(list_->Cell(at_)); }
        std::string operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() { return *this += 1; }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        const_iterator& operator--() { return *this -= 1; }
        const_iterator operator--(int) {
            const_iterator was = *this;
            --*this;
            return was;
        }
        const_iterator& operator+=(difference_type n) {
            at_ = static_cast<std::size_t>(static_cast<difference_type>(at_) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.at_ == b.at_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.at_ <=> b.at_;
        }

    private:
        const TFormList* list_ = nullptr;
        std::size_t at_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string;
    using size_type = std::size_t;

    TFormList() = default;
    TFormList(std::initializer_list<std::string_view> cells);

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // The text of cell i (i below size()); valid until the column next changes.
    std::string_view Cell(std::size_t i) const {
        const std::size_t from = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(from, ends_[i] - from);
    }
    std::string operator[](std::size_t i) const { return std::string(Cell(i)); }
    std::string at(std::size_t i) const;  // throws std::out_of_range past the end
    std::string front() const { return (*this)[0]; }
    std::string back() const { return (*this)[size() - 1]; }

    void Append(std::string_view text);
    // Before cell i; i == size() appends.
    void Insert(std::size_t i, std::string_view text);
    void Erase(std::size_t i);
    void Set(std::size_t i, std::string_view text);
    // Empty, with the room given back.
    void Clear();
    // Room for cells and bytes more, so that a known number of appends moves nothing.
    void Reserve(std::size_t cells, std::size_t bytes);
    // Gives back what growing left unused.
    void Shrink();

    friend bool operator==(const TFormList& a, const TFormList& b) = default;

private:
    // Room for `more` bytes: a column holds at most 4 GiB of text (its ends are 32-bit).
    void MakeRoom(std::size_t more) const;
    void ShiftEnds(std::size_t from, std::ptrdiff_t by);

    std::string bytes_;
    std::vector<std::uint32_t> ends_;  // ends_[i]: the end of cell i in bytes_
};

// For test failures: the cells in braces.
void PrintTo(const TFormList& list, std::ostream* out);

}  // namespace zemtab
