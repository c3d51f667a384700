#include "loader/data/Convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "loader/data/Line.h"

namespace zemtab {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Kinds 1 to 3: one point per row, its volume read by the form's kind.
bool convertRows(const FORMA& form, PARTAB& table) {
    table.Resize(form.Rows());
    for (int i = 0; i < form.Rows(); ++i) {
        const auto v = RecordVolume(form, i);
        if (!v) return false;
        table.SetValue(i, *v);
    }
    return true;
}

// One row of a kind-4 form as numbers: level in millimetres, volume in litres.
struct LevelVolume {
    std::int32_t level;
    std::int32_t volume;
};

// Resamples pairs sorted by level onto the 10 mm grid: PointsUpTo(last level) points. False
// (table empty) when there are fewer than 2 pairs, the last level lies 10 mm or more below 0, or
// the table would have more than kMaxTablePoints points.
bool resamplePairs(const std::vector<LevelVolume>& pairs, PARTAB& table);

// Kind 4: explicit levels in tenths of a millimetre and litres, sorted by level and resampled.
// A form may hold millions of rows: they are kept as one pair of numbers each, and sorted only
// when they are out of order.
bool convertPairs(const FORMA& form, PARTAB& table) {
    const TFormList& levelCells = form.LevelColumn();
    std::vector<LevelVolume> pairs;
    pairs.reserve(levelCells.size());
    for (std::size_t i = 0; i < levelCells.size(); ++i) {
        const auto level = ParseInteger(levelCells.Cell(i));
        const auto volume = RecordVolume(form, static_cast<int>(i));
        if (!level || !volume) {
            pairs = std::vector<LevelVolume>();
            table.Resize(form.Rows());
            return false;
        }
        pairs.push_back({*level / 10, *volume});
    }
    const auto byLevel = [](const LevelVolume& a, const LevelVolume& b) {
        return a.level < b.level;
    };
    // Stable: rows of equal level keep their order.
    if (!std::is_sorted(pairs.begin(), pairs.end(), byLevel)) {
        std::stable_sort(pairs.begin(), pairs.end(), byLevel);
    }
    if (resamplePairs(pairs, table)) return true;
    table.Resize(form.Rows());
    return false;
}

struct KindConversion {
    int kind;
    bool (*convert)(const FORMA&, PARTAB&);
};

constexpr KindConversion kConversions[] = {
    {1, convertRows},
    {2, convertRows},
    {3, convertRows},
    {4, convertPairs},
};

}  // namespace

std::optional<std::int32_t> RecordVolume(const FORMA& form, int i) {
    const std::string_view cell = form.VolumeColumn().Cell(static_cast<std::size_t>(i));
    if (form.Kind() != 2) return ParseInteger(cell);
    // Cubic metres: the litres are narrowed to a 32-bit float and truncated toward zero, as the
    // unit's tables have always been computed.
    const auto m3 = ParseDecimal(cell);
    if (!m3) return std::nullopt;
    const float litres = static_cast<float>(*m3 * 1000.0L);
    const float whole = std::trunc(litres);
    if (!(whole >= -2147483648.0f && whole < 2147483648.0f)) return std::nullopt;
    return static_cast<std::int32_t>(whole);
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') {
        ++first;
        if (first == last || !isDigit(*first)) return std::nullopt;
    }
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last) return std::nullopt;
    return v;
}

std::optional<long double> ParseDecimal(std::string_view text) {
    // [sign] digits [separator digits] [exponent], at least one digit in the mantissa.
    std::string s;
    s.reserve(text.size());
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') s += '-';
        ++i;
    }
    int digits = 0;
    bool separator = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            ++digits;
            s += c;
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
            s += '.';
        } else {
            break;
        }
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        s += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) s += text[i++];
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i])) s += text[i++];
        if (i == start) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    long double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool ConvertForm(const FORMA& form, PARTAB& table) {
    // Rows of the file were left out: the table would not be the one the file holds.
    if (form.Cut()) {
        table.Resize(form.Rows());
        return false;
    }
    for (const KindConversion& k : kConversions) {
        if (k.kind == form.Kind()) return k.convert(form, table);
    }
    table.Resize(form.Rows());
    return false;
}

namespace {

bool resamplePairs(const std::vector<LevelVolume>& pairs, PARTAB& table) {
    const std::size_t n = pairs.size();
    table.Clear();
    if (n < 2) return false;
    const std::int64_t points = PointsUpTo(pairs[n - 1].level);
    // The unit keeps a table's point count in 16 bits: a longer table could never be written,
    // and an absurd last level would otherwise make a table of millions of points.
    if (points < 2 || points > kMaxTablePoints) return false;
    table.Resize(static_cast<int>(points));

    Line below;  // from the origin to the first given point
    below.Set(0, 0, pairs[0].volume, pairs[0].level);
    Line beyond;  // the last segment, extended
    beyond.Set(pairs[n - 2].volume, pairs[n - 2].level, pairs[n - 1].volume, pairs[n - 1].level);

    std::size_t j = 0;  // the first row whose level is not below f
    for (std::int32_t i = 0; i < points; ++i) {
        const std::int32_t f = 10 * i;
        std::int32_t v = 0;
        if (f < pairs[0].level) {
            v = below.ValueAt(f);
        } else if (f > pairs[n - 1].level) {
            // Equal last levels leave the extension without a slope: it keeps the last volume.
            v = beyond.Invalid() ? pairs[n - 1].volume : beyond.ValueAt(f);
        } else {
            while (pairs[j].level < f) ++j;
            if (pairs[j].level == f) {
                v = pairs[j].volume;
            } else {
                Line segment;
                segment.Set(pairs[j - 1].volume, pairs[j - 1].level, pairs[j].volume,
                            pairs[j].level);
                v = segment.ValueAt(f);
            }
        }
        table.SetValue(i, v);
    }
    return true;
}

}  // namespace

bool BuildGroup(FDATA& forms, GROUPTAB& group) {
    group.Clear();
    for (int i = 0; i < forms.Count(); ++i) {
        PARTAB table;  // every conversion sizes it
        forms.Form(i).SetConverted(ConvertForm(forms.Form(i), table));
        group.Append(table);
    }
    for (int j = 0; j < kMaxForms; ++j) group.SetChannel(j, j < group.Count() ? j + 1 : 0);
    return forms.Count() > 0;
}

bool FitsByteCoding(const PARTAB& table) {
    for (int i = 2; i < table.Points(); ++i) {
        const std::int64_t d = static_cast<std::int64_t>(table.Value(i)) -
                               2 * static_cast<std::int64_t>(table.Value(i - 1)) +
                               table.Value(i - 2);
        if (d < -128 || d > 127) return false;
    }
    return true;
}

bool FitsUnit(const PARTAB& table) {
    const auto fits16 = [](std::int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; };
    const int n = table.Points();
    if (n > kMaxTablePoints) return false;
    if (n == 0) return true;
    if (!fits16(table.Value(0))) return false;
    if (n == 1) return true;
    if (fits16(static_cast<std::int64_t>(table.Value(1)) - table.Value(0)) && FitsByteCoding(table))
        return true;
    for (int i = 1; i < n; ++i) {
        if (!fits16(static_cast<std::int64_t>(table.Value(i)) - table.Value(i - 1))) return false;
    }
    return true;
}

void CheckForms(FDATA& forms) {
    GROUPTAB group;
    BuildGroup(forms, group);
    for (int i = 0; i < forms.Count(); ++i) {
        FORMA& f = forms.Form(i);
        f.SetConverted(f.Converted() && FitsUnit(group.Table(i)));
        f.SetFitsByte(f.Converted() && FitsByteCoding(group.Table(i)));
    }
}

const char* CheckMark(const FORMA& form) {
    if (!form.Converted()) return "-";
    return form.FitsByte() ? "OK " : "OK*";
}

}  // namespace zemtab
