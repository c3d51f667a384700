// The data line grammar of the four form file kinds. A "*" ends the data of any line; every
// character that cannot be part of a value only separates. What a cell must hold to come back
// through this grammar unchanged is FormCell's; the two must agree.
#include <cstdint>
#include <string>
#include <string_view>

#include "loader/data/FormCell.h"
#include "loader/data/Forma.h"

namespace zemtab {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The part of the line before its first "*".
std::string_view dataPart(std::string_view s) {
    return s.substr(0, s.find('*'));
}

// A generated-level form takes one more row only while it stays within a table of the unit.
bool roomForRow(const FORMA& form) {
    return form.Rows() < kMaxTablePoints;
}

// Kinds 1 and 3: each maximal run of digits is one volume.
bool digitRuns(FORMA& form, std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (!isDigit(s[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < s.size() && isDigit(s[j])) ++j;
        if (!roomForRow(form)) return false;
        form.AppendRow({}, s.substr(i, j - i));
        i = j;
    }
    return true;
}

// Kind 2: a number starts at a digit and runs over digits, "." and ","; "," is kept as ".".
bool decimals(FORMA& form, std::string_view s) {
    std::string number;
    std::size_t i = 0;
    while (i < s.size()) {
        if (!isDigit(s[i])) {
            ++i;
            continue;
        }
        number.clear();
        while (i < s.size() && (isDigit(s[i]) || s[i] == '.' || s[i] == ',')) {
            number += s[i] == ',' ? '.' : s[i];
            ++i;
        }
        if (!roomForRow(form)) return false;
        form.AppendRow({}, number);
    }
    return true;
}

// Kind 4: one row from the first two tokens; a token is a lone "?" or a "-" or digit with the
// digits after it.
bool levelAndVolume(FORMA& form, std::string_view s) {
    std::string_view cells[2];
    int found = 0;
    std::size_t i = 0;
    while (i < s.size() && found < 2) {
        if (s[i] == '?') {
            cells[found++] = s.substr(i, 1);
            ++i;
        } else if (s[i] == '-' || isDigit(s[i])) {
            std::size_t j = i + 1;
            while (j < s.size() && isDigit(s[j])) ++j;
            cells[found++] = s.substr(i, j - i);
            i = j;
        } else {
            ++i;
        }
    }
    if (found == 0) return true;
    form.AppendRow(cells[0], cells[1]);
    return true;
}

bool startsWithBar(std::string_view s) {
    return !s.empty() && s.front() == '|';
}

}  // namespace

bool FORMA::ParseLine(std::string_view line) {
    std::string_view s = dataPart(line);
    switch (kind_) {
        case 1: return !startsWithBar(s) || digitRuns(*this, s);
        case 2: return decimals(*this, s);
        case 3: return digitRuns(*this, s);
        case 4: return !startsWithBar(s) || levelAndVolume(*this, s);
        default: return true;
    }
}

}  // namespace zemtab
