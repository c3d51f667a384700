#include "loader/data/CsvTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "loader/data/Convert.h"
#include "loader/data/FileReason.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "protocol/FileStore.h"

namespace zemtab {

namespace {

constexpr const char* kBrokenFile = "Файл испорчен!";
constexpr const char* kHeader = "Уровень, мм;Объём, л";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// No-break space and narrow no-break space, as spreadsheets group digits with them.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kNarrowNoBreakSpace = "\xE2\x80\xAF";

// Header words that name the units of a column.
constexpr std::string_view kCubicMetres[] = {"м3", "м³", "m3", "m³", "м.куб"};
constexpr std::string_view kCentimetres[] = {"см", "cm"};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the blank at text[i] (space, no-break space), 0 when there is none.
std::size_t blankAt(std::string_view text, std::size_t i) {
    if (text[i] == ' ') return 1;
    for (const std::string_view b : {kNoBreakSpace, kNarrowNoBreakSpace}) {
        if (text.substr(i, b.size()) == b) return b.size();
    }
    return 0;
}

// Without the blanks and tabs at both ends.
std::string_view trimmed(std::string_view text) {
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t n = text[from] == '\t' ? 1 : blankAt(text, from);
        if (n == 0) break;
        from += n;
    }
    std::size_t to = text.size();
    while (to > from) {
        std::size_t n = 0;
        if (text[to - 1] == ' ' || text[to - 1] == '\t') {
            n = 1;
        } else {
            for (const std::string_view b : {kNoBreakSpace, kNarrowNoBreakSpace}) {
                if (to - from >= b.size() && text.substr(to - b.size(), b.size()) == b)
                    n = b.size();
            }
        }
        if (n == 0) break;
        to -= n;
    }
    return text.substr(from, to - from);
}

// A decimal number as written: its digits (whole and fraction part together) and how many of
// them are the fraction.
struct Decimal {
    bool negative = false;
    std::string digits;
    int fraction = 0;
    bool Zero() const {
        return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    }
};

// [sign] digits [mark digits], the whole part in groups of three after blanks where it is
// grouped; commaMarks: "," is a decimal mark as well as ".".
std::optional<Decimal> parseNumber(std::string_view cell, bool commaMarks) {
    Decimal d;
    std::size_t i = 0;
    if (i < cell.size() && (cell[i] == '-' || cell[i] == '+')) d.negative = cell[i++] == '-';
    int group = 0;  // digits since the last group blank
    bool grouped = false;
    while (i < cell.size()) {
        if (isDigit(cell[i])) {
            d.digits += cell[i++];
            ++group;
            continue;
        }
        const std::size_t blank = blankAt(cell, i);
        if (blank == 0) break;
        // A group blank follows one to three digits (three after an earlier group blank).
        if (group == 0 || group > 3 || (grouped && group != 3)) return std::nullopt;
        grouped = true;
        group = 0;
        i += blank;
    }
    if (grouped && group != 3) return std::nullopt;
    const bool whole = !d.digits.empty();
    if (i < cell.size() && (cell[i] == '.' || (commaMarks && cell[i] == ','))) {
        ++i;
        while (i < cell.size() && isDigit(cell[i])) {
            d.digits += cell[i++];
            ++d.fraction;
        }
        if (!whole && d.fraction == 0) return std::nullopt;
    }
    if (d.digits.empty() || i != cell.size()) return std::nullopt;
    return d;
}

// The number times 10^scale, rounded half away from zero; empty beyond 32 bits.
std::optional<std::int32_t> scaled(const Decimal& d, int scale) {
    std::string digits = d.digits;
    bool roundUp = false;
    const int shift = scale - d.fraction;
    if (shift >= 0) {
        digits.append(static_cast<std::size_t>(shift), '0');
    } else {
        const std::size_t drop = static_cast<std::size_t>(-shift);
        const std::size_t keep = digits.size() > drop ? digits.size() - drop : 0;
        // The first digit dropped; an implicit leading zero when every digit goes and more.
        roundUp = digits.size() >= drop && digits[keep] >= '5';
        digits.resize(keep);
    }
    const std::size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? std::string() : digits.substr(first);
    if (digits.size() > 10) return std::nullopt;
    std::int64_t v = 0;
    for (const char c : digits) v = v * 10 + (c - '0');
    if (roundUp) ++v;
    if (d.negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// The separator a data row's text suggests.
char separatorOf(std::string_view line) {
    if (line.find(';') != std::string_view::npos) return ';';
    if (line.find('\t') != std::string_view::npos) return '\t';
    return ',';
}

std::vector<std::string_view> cellsOf(std::string_view line, char separator) {
    std::vector<std::string_view> cells;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = line.find(separator, at);
        cells.push_back(trimmed(line.substr(at, end == std::string_view::npos ? end : end - at)));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    return cells;
}

// Lower-case Latin and Cyrillic letters, for header words.
std::string lowerCase(std::string_view word) {
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xD0 && i + 1 < word.size()) {
            // The capitals U+0400 .. U+042F (Ѐ .. Я) to U+0450 .. U+044F; the rest stay.
            const auto n = static_cast<unsigned char>(word[++i]);
            if (n >= 0x90 && n <= 0x9F) {
                out += '\xD0';
                out += static_cast<char>(n + 0x20);
            } else if (n >= 0xA0 && n <= 0xAF) {
                out += '\xD1';
                out += static_cast<char>(n - 0x20);
            } else if (n >= 0x80 && n <= 0x8F) {
                out += '\xD1';
                out += static_cast<char>(n + 0x10);
            } else {
                out += '\xD0';
                out += static_cast<char>(n);
            }
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The units a header line names: each word (letters, digits, "³" and inner dots) compared with
// the unit names.
void headerUnits(std::string_view line, bool& cubicMetres, bool& centimetres) {
    const auto wordChar = [](std::string_view s, std::size_t i) -> std::size_t {
        const auto c = static_cast<unsigned char>(s[i]);
        if (isDigit(static_cast<char>(c)) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            c == '.')
            return 1;
        // Cyrillic (U+0400 .. U+04FF) and "³" (U+00B3).
        if (i + 1 < s.size() && (c == 0xD0 || c == 0xD1 || c == 0xD2 || c == 0xD3)) return 2;
        if (i + 1 < s.size() && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) == 0xB3) return 2;
        return 0;
    };
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t end = i;
        while (end < line.size()) {
            const std::size_t n = wordChar(line, end);
            if (n == 0) break;
            end += n;
        }
        if (end == i) {
            ++i;
            continue;
        }
        std::string_view word = line.substr(i, end - i);
        i = end;
        while (!word.empty() && word.front() == '.') word.remove_prefix(1);
        while (!word.empty() && word.back() == '.') word.remove_suffix(1);
        const std::string lower = lowerCase(word);
        for (const std::string_view u : kCubicMetres) cubicMetres = cubicMetres || lower == u;
        for (const std::string_view u : kCentimetres) centimetres = centimetres || lower == u;
    }
}

// The file's text as UTF-8.
std::string textOf(const std::string& bytes) {
    std::string_view body = bytes;
    if (body.substr(0, kBom.size()) == kBom) body.remove_prefix(kBom.size());
    return IsUtf8(body) ? std::string(body) : Utf8From1251(body);
}

// The lines of a text, ended by CR LF, LF or CR, with their numbers from 1.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}

    // The next line, false at the end.
    bool Next(std::string_view& line) {
        if (at_ >= text_.size()) return false;
        start_ = at_;
        ++number_;
        const std::size_t end = text_.find_first_of("\r\n", at_);
        if (end == std::string_view::npos) {
            line = text_.substr(at_);
            at_ = text_.size();
            return true;
        }
        line = text_.substr(at_, end - at_);
        at_ =
            end + (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n' ? 2 : 1);
        return true;
    }
    int Number() const { return number_; }
    std::size_t Start() const { return start_; }
    // The line that starts at the offset.
    std::string_view At(std::size_t start) const {
        const std::size_t end = text_.find_first_of("\r\n", start);
        return text_.substr(start, end == std::string_view::npos ? end : end - start);
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t start_ = 0;
    int number_ = 0;
};

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

struct Row {
    std::int32_t level;   // tenths of a millimetre
    std::int32_t volume;  // litres
    int line;
    std::size_t start;  // of the line in the text
};

bool byLevel(const Row& a, const Row& b) {
    return a.level < b.level;
}

// Rows in order of level, the same row repeated kept once: of each level only its first row and
// the first one with another volume stay, all the check of one level twice needs. A file of one
// row repeated millions of times so keeps a few rows, not all of them.
void keepFirstOfEachLevel(std::vector<Row>& rows) {
    std::stable_sort(rows.begin(), rows.end(), byLevel);
    std::size_t kept = 0;
    std::size_t first = 0;  // of the level being kept
    for (const Row& r : rows) {
        if (kept > 0 && rows[first].level == r.level) {
            if (kept - first >= 2 || rows[first].volume == r.volume) continue;
        } else {
            first = kept;
        }
        rows[kept++] = r;
    }
    rows.resize(kept);
}

// Rows read before the repeats among them are dropped; after that, twice as many as were kept.
constexpr std::size_t kRowsBeforeRepeatsGo = std::size_t{1} << 20;

class CsvReader {
public:
    CsvReader(const std::string& name, std::string& error)
        : name_(PrintableText(name)), error_(error) {}

    bool Read(const std::string& bytes, const std::string& name, FORMA& form) {
        std::string text = textOf(bytes);
        Lines lines(text);
        std::string title;
        bool titled = false, cubicMetres = false, centimetres = false;
        std::string_view line;
        bool data = false;
        while (!data && lines.Next(line)) {
            line = trimmed(line);
            if (line.empty()) continue;
            if (line.front() == '#') {
                if (!titled) title = std::string(trimmed(line.substr(1)));
                titled = true;
                continue;
            }
            separator_ = separatorOf(line);
            const std::vector<std::string_view> cells = cellsOf(line, separator_);
            data = !cells.empty() && parseNumber(cells[0], separator_ != ',');
            if (!data) headerUnits(line, cubicMetres, centimetres);
        }
        const int levelScale = centimetres ? 2 : 1;
        const int volumeScale = cubicMetres ? 3 : 0;

        std::vector<Row> rows;
        std::size_t repeatsGoAt = kRowsBeforeRepeatsGo;
        for (; data; data = lines.Next(line)) {
            if (rows.size() >= repeatsGoAt) {
                keepFirstOfEachLevel(rows);
                repeatsGoAt = std::max(kRowsBeforeRepeatsGo, 2 * rows.size());
            }
            const int number = lines.Number();
            line = trimmed(line);
            if (line.empty()) continue;
            const std::vector<std::string_view> cells = cellsOf(line, separator_);
            if (cells.empty()) continue;  // a row of empty cells
            std::vector<Decimal> values;
            for (const std::string_view cell : cells) {
                std::optional<Decimal> v = parseNumber(cell, separator_ != ',');
                if (!v) return fail(number, quoted(cell) + " не число");
                values.push_back(std::move(*v));
            }
            if (values.size() < 2)
                return fail(number, quoted(line) + " — одно число, нужны уровень и объём");
            if (values.size() > 2) return fail(number, quoted(line) + " — больше двух чисел");
            if (values[0].negative && !values[0].Zero())
                return fail(number, "уровень " + quoted(cells[0]) + " ниже нуля");
            const std::optional<std::int32_t> level = scaled(values[0], levelScale);
            if (!level) return fail(number, quoted(cells[0]) + " вне диапазона");
            const std::optional<std::int32_t> volume = scaled(values[1], volumeScale);
            if (!volume) return fail(number, quoted(cells[1]) + " вне диапазона");
            rows.push_back({*level, *volume, number, lines.Start()});
        }
        const auto levelCell = [&lines, this](const Row& r) {
            return quoted(cellsOf(trimmed(lines.At(r.start)), separator_)[0]);
        };

        // Tables listed from the top of the tank down are common: rows go in order of level.
        keepFirstOfEachLevel(rows);
        std::size_t unique = 0;
        for (const Row& r : rows) {
            if (unique > 0 && rows[unique - 1].level == r.level) {
                const Row& kept = rows[unique - 1];
                if (kept.volume == r.volume) continue;
                return fail(std::max(kept.line, r.line),
                            "уровень " + levelCell(r) + " уже в строке " +
                                std::to_string(std::min(kept.line, r.line)) + " с другим объёмом");
            }
            rows[unique++] = r;
        }
        rows.resize(unique);
        if (rows.size() < 2) {
            error_ = name_ + ": меньше двух строк данных";
            return false;
        }
        // The conversion takes whole millimetres and the unit counts its points in 16 bits.
        const Row& top = rows.back();
        const std::int64_t points = top.level / 10 / 10 + 2;
        if (points > kMaxTablePoints) {
            return fail(top.line, "уровень " + levelCell(top) + " даёт " + std::to_string(points) +
                                      " точек, больше " + std::to_string(kMaxTablePoints));
        }

        // The text goes before the form grows to the table's size.
        std::string().swap(text);
        form.Clear();
        form.SetKind(4);
        form.SetTitle(Cp1251FromUtf8(titled ? title : baseName(name)));
        for (const Row& r : rows) form.AppendRow(std::to_string(r.level), std::to_string(r.volume));
        return true;
    }

private:
    static std::string quoted(std::string_view text) { return "\"" + PrintableText(text) + "\""; }

    bool fail(int line, const std::string& why) {
        error_ = name_ + ":" + std::to_string(line) + ": " + why;
        return false;
    }

    std::string name_;
    std::string& error_;
    char separator_ = ',';  // of the data rows
};

}  // namespace

bool IsCsvPath(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string ext = path.substr(dot);
    return ext == ".csv" || ext == ".CSV";
}

bool ParseCsvTable(const std::string& bytes, const std::string& name, FORMA& form,
                   std::string& error) {
    return CsvReader(name, error).Read(bytes, name, form);
}

bool ReadCsvTable(FDATA& forms, const std::string& path) {
    forms.Clear();
    const std::optional<std::string> bytes = sork::ReadRegularFile(path);
    if (!bytes) {
        CurrentPrompt().MessageDetailed({kBrokenFile, UnreadFileText(path, errno)});
        return false;
    }
    std::string error;
    try {
        FORMA form;
        if (ParseCsvTable(*bytes, path, form, error)) {
            *forms.OpenForm(4) = std::move(form);
            return true;
        }
    } catch (const std::bad_alloc&) {
        // A file within the size cap can still hold more rows than memory takes.
        forms.Clear();
        error = kBrokenFile;
    }
    CurrentPrompt().Message(error);
    return false;
}

std::string CsvTableText(const PARTAB& table) {
    std::string out = std::string(kHeader) + '\n';
    for (int j = 0; j < table.Points(); ++j) {
        out += std::to_string(10 * static_cast<long long>(j)) + ';' +
               std::to_string(table.Value(j)) + '\n';
    }
    return out;
}

}  // namespace zemtab
