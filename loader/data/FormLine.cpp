// The data line grammar of the four form file kinds. A "*" ends the data of any line; every
// character that cannot be part of a value only separates.
#include <string_view>

#include "loader/data/Forma.h"

namespace zemtab {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The part of the line before its first "*".
std::string_view dataPart(const std::string& line) {
    std::string_view s(line);
    return s.substr(0, s.find('*'));
}

// Kinds 1 and 3: each maximal run of digits is one volume.
void digitRuns(FORMA& form, std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (!isDigit(s[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < s.size() && isDigit(s[j])) ++j;
        form.AppendRow({}, std::string(s.substr(i, j - i)));
        i = j;
    }
}

// Kind 2: a number starts at a digit and runs over digits, "." and ","; "," is kept as ".".
void decimals(FORMA& form, std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (!isDigit(s[i])) {
            ++i;
            continue;
        }
        std::string number;
        while (i < s.size() && (isDigit(s[i]) || s[i] == '.' || s[i] == ',')) {
            number += s[i] == ',' ? '.' : s[i];
            ++i;
        }
        form.AppendRow({}, number);
    }
}

// Kind 4: one row from the first two tokens; a token is a lone "?" or a "-" or digit with the
// digits after it.
void levelAndVolume(FORMA& form, std::string_view s) {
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
    if (found > 0) form.AppendRow(std::string(cells[0]), std::string(cells[1]));
}

bool startsWithBar(std::string_view s) {
    return !s.empty() && s.front() == '|';
}

}  // namespace

void FORMA::ParseLine(const std::string& line) {
    std::string_view s = dataPart(line);
    switch (kind_) {
        case 1:
            if (startsWithBar(s)) digitRuns(*this, s);
            break;
        case 2: decimals(*this, s); break;
        case 3: digitRuns(*this, s); break;
        case 4:
            if (startsWithBar(s)) levelAndVolume(*this, s);
            break;
        default: break;
    }
}

}  // namespace zemtab
