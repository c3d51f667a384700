#include "loader/data/FormCell.h"

#include <algorithm>
#include <cstdint>

#include "loader/data/Convert.h"
#include "loader/data/Forma.h"

namespace zemtab {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), isDigit);
}

// One kind-4 token: "?", or "-" or a digit followed by digits only.
bool oneToken(std::string_view s) {
    if (s == "?") return true;
    if (s.empty() || !(s.front() == '-' || isDigit(s.front()))) return false;
    return allDigits(s.substr(1));
}

int layoutOf(int kind) {
    return kind >= 1 && kind <= 4 ? kind : 1;
}

// A blank as a person types it between digit groups or around a number: space, tab, and the
// no-break space of code page 1251.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\xA0';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// "12 345" and "-1 234 567,5" without their group blanks: an optional "-", one to three digits,
// then groups of a single blank and three digits, then anything not starting with a blank or a
// digit. Any other text comes back as it is.
std::string withoutGroupBlanks(std::string_view s) {
    std::size_t i = s.empty() || s.front() != '-' ? 0 : 1;
    const std::size_t start = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    if (i == start || i - start > 3) return std::string(s);
    std::string out(s.substr(0, i));
    int groups = 0;
    while (i + 4 <= s.size() && isBlank(s[i]) && allDigits(s.substr(i + 1, 3)) &&
           (i + 4 == s.size() || !isDigit(s[i + 4]))) {
        out.append(s.substr(i + 1, 3));
        i += 4;
        ++groups;
    }
    if (groups == 0 || (i < s.size() && isBlank(s[i]))) return std::string(s);
    out.append(s.substr(i));
    return out;
}

}  // namespace

bool KindFourLevelWithinTable(std::string_view token) {
    if (token.empty() || !isDigit(token.front())) return true;
    std::int64_t level = 0;
    for (char c : token) {
        if (!isDigit(c)) return true;
        level = level * 10 + (c - '0');
        if (level >= kFirstLevelBeyondTables) return false;
    }
    return true;
}

bool CellReadsBack(int kind, FormColumn column, int row, std::string_view text) {
    const int layout = layoutOf(kind);
    if (column == FormColumn::Level) {
        if (layout == 4) return oneToken(text) && KindFourLevelWithinTable(text);
        return row >= 0 && text == std::to_string(10LL * row);
    }
    switch (layout) {
        case 2:
            return !text.empty() && isDigit(text.front()) &&
                   std::all_of(text.begin(), text.end(),
                               [](char c) { return isDigit(c) || c == '.'; });
        case 4: return text.empty() || oneToken(text);
        default: return !text.empty() && allDigits(text);
    }
}

std::string CellTakes(int kind, FormColumn column) {
    const int layout = layoutOf(kind);
    if (column == FormColumn::Level) {
        if (layout == 4)
            return "Уровень: целое число десятых долей миллиметра до " +
                   std::to_string(kFirstLevelBeyondTables - 1) +
                   " (цифры, можно с минусом) или «?»";
        return "Уровень: 10 мм на запись от 0, в файле его нет";
    }
    switch (layout) {
        case 2: return "Объём: кубические метры, цифры и десятичная точка";
        case 4: return "Объём: целое число литров (цифры, можно с минусом), «?» или пусто";
        default: return "Объём: целое число литров, только цифры";
    }
}

bool VolumeWithinUnit(int kind, std::string_view text) {
    if (text.empty() || text == "?") return true;
    const std::optional<long double> value = ParseDecimal(text);
    if (!value) return true;  // not a number: CellReadsBack decides
    const long double litres = layoutOf(kind) == 2 ? *value * 1000.0L : *value;
    return litres >= kLeastUnitLitres && litres <= kMostUnitLitres;
}

namespace {

std::string cleanedCell(int kind, FormColumn column, std::string_view typed) {
    std::string text = withoutGroupBlanks(trimmed(typed));
    if (layoutOf(kind) == 2 && column == FormColumn::Volume &&
        std::count(text.begin(), text.end(), ',') == 1 && text.find('.') == std::string::npos) {
        std::replace(text.begin(), text.end(), ',', '.');
    }
    return text;
}

}  // namespace

std::optional<std::string> TypedCell(int kind, FormColumn column, int row, std::string_view typed) {
    std::string text = cleanedCell(kind, column, typed);
    if (!CellReadsBack(kind, column, row, text)) return std::nullopt;
    if (column == FormColumn::Volume && !VolumeWithinUnit(kind, text)) return std::nullopt;
    return text;
}

std::string CellRefusal(int kind, FormColumn column, int row, std::string_view typed) {
    const std::string text = cleanedCell(kind, column, typed);
    if (column == FormColumn::Volume && CellReadsBack(kind, column, row, text) &&
        !VolumeWithinUnit(kind, text))
        return layoutOf(kind) == 2
                   ? "Объём: от -2147450,880 до 2147385,345 м³, больше не хранит ни одна Ортана"
                   : "Объём: от -2147450880 до 2147385345 л, больше не хранит ни одна Ортана";
    return CellTakes(kind, column);
}

}  // namespace zemtab
