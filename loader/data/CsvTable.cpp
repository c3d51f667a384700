#include "loader/data/CsvTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "loader/data/Convert.h"
#include "loader/data/FormFile.h"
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
    char mark = 0;         // the decimal mark written, "." or ","; 0 without one
    bool grouped = false;  // the whole part in groups apart by blanks
    bool Zero() const {
        return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    }
    // Written as a thousands separator would write a whole number: one to three digits, the
    // first not 0, the mark and three digits ("1,234", "12.000").
    bool LikeThousands() const {
        const std::size_t whole = digits.size() - static_cast<std::size_t>(fraction);
        return mark != 0 && !grouped && fraction == 3 && whole >= 1 && whole <= 3 &&
               digits[0] != '0';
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
        // A group blank follows one to three digits, the first not 0 (three after an earlier
        // group blank).
        if (group == 0 || group > 3 || (grouped && group != 3) || d.digits[0] == '0')
            return std::nullopt;
        grouped = true;
        group = 0;
        i += blank;
    }
    if (grouped && group != 3) return std::nullopt;
    d.grouped = grouped;
    const bool whole = !d.digits.empty();
    if (i < cell.size() && (cell[i] == '.' || (commaMarks && cell[i] == ','))) {
        d.mark = cell[i++];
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
    // Where the line Next gave last starts, and the line that starts at such an offset.
    std::size_t Start() const { return start_; }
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

// A cell of a row, unquoted.
struct Cell {
    std::string text;
    bool quoted = false;
};

// The separator of the first data row: ";", else tab, else ",", looked for outside quotes.
char separatorOf(std::string_view line) {
    bool inQuotes = false, tab = false;
    for (const char c : line) {
        if (c == '"') inQuotes = !inQuotes;
        if (inQuotes) continue;
        if (c == ';') return ';';
        tab = tab || c == '\t';
    }
    return tab ? '\t' : ',';
}

// The quoted cell that starts at line[i] (a quote): its text, "" standing for one quote, and where
// its closing quote ends; npos when the quote is left open.
std::size_t unquote(std::string_view line, std::size_t i, std::string& text) {
    for (std::size_t j = i + 1; j < line.size(); ++j) {
        if (line[j] != '"') {
            text += line[j];
        } else if (j + 1 < line.size() && line[j + 1] == '"') {
            text += '"';
            ++j;
        } else {
            return j + 1;
        }
    }
    return std::string_view::npos;
}

// The cells of a line as spreadsheets write them: a cell that starts with a quote runs to the
// quote that closes it; a quote left open, or text after the closing quote, leaves the rest of the
// line as the cell's text, which no number reads. Empty cells at the end are dropped.
std::vector<Cell> cellsOf(std::string_view line, char separator) {
    const auto blank = [separator](char c) { return c == ' ' || (c == '\t' && separator != '\t'); };
    std::vector<Cell> cells;
    std::size_t at = 0;
    while (true) {
        std::size_t end = line.find(separator, at);
        std::size_t i = at;
        while (i < line.size() && blank(line[i])) ++i;
        Cell cell;
        if (i < line.size() && line[i] == '"') {
            std::string text;
            std::size_t k = unquote(line, i, text);
            while (k < line.size() && blank(line[k])) ++k;
            if (k != std::string_view::npos && (k == line.size() || line[k] == separator)) {
                cell = {std::string(trimmed(text)), true};
                end = k == line.size() ? std::string_view::npos : k;
            } else {
                end = std::string_view::npos;
            }
        }
        if (!cell.quoted) {
            cell.text = std::string(
                trimmed(line.substr(at, end == std::string_view::npos ? end : end - at)));
        }
        cells.push_back(std::move(cell));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    while (!cells.empty() && cells.back().text.empty()) cells.pop_back();
    return cells;
}

// The title a line gives, when it is a title line: "# TEXT" (the rest of the line without the
// empty cells a spreadsheet adds after it, "# Бак;;"), or a first cell "# TEXT" with no other
// cell, as a spreadsheet writes a title it had to quote.
std::optional<std::string> titleOf(std::string_view line) {
    if (!line.empty() && line.front() == '#') {
        std::string_view title = trimmed(line.substr(1));
        while (!title.empty() &&
               std::string_view(";,\t").find(title.back()) != std::string_view::npos)
            title = trimmed(title.substr(0, title.size() - 1));
        return std::string(title);
    }
    if (line.front() != '"') return std::nullopt;
    const std::vector<Cell> cells = cellsOf(line, separatorOf(line));
    if (cells.size() != 1 || !cells[0].quoted || cells[0].text.empty() ||
        cells[0].text.front() != '#')
        return std::nullopt;
    return std::string(trimmed(std::string_view(cells[0].text).substr(1)));
}

// The first cell of a row that starts with what a spreadsheet writes for a formula's error
// ("#ЗНАЧ!;7", "#N/A;#N/A"): "#" and no blank after it, then other cells. Such a row is no
// title; taken as one it would start a table of the rows after it.
std::optional<std::string> errorCell(std::string_view line) {
    if (line.size() < 2 || line[0] != '#' || line[1] == ' ' || line[1] == '\t') return std::nullopt;
    std::vector<Cell> cells = cellsOf(line, separatorOf(line));
    if (cells.size() < 2) return std::nullopt;
    return std::move(cells[0].text);
}

// What a column holds.
enum class Column { None, Level, Volume };

// A unit spelling and the power of ten that takes a value in it to tenths of a millimetre (levels)
// or to litres (volumes).
struct UnitSpelling {
    std::string_view spelling;  // lower case, blanks left out
    int scale;
};

// The words that name a column, lower case.
constexpr std::string_view kLevelWords[] = {"уровень", "высота", "level", "h"};
constexpr std::string_view kVolumeWords[] = {"объём", "объем", "volume", "v"};
constexpr UnitSpelling kLevelUnits[] = {
    {"мм", 1}, {"mm", 1}, {"см", 2}, {"cm", 2}, {"м", 4}, {"m", 4},
};
constexpr UnitSpelling kVolumeUnits[] = {
    {"л", 0},     {"l", 0},    {"дм3", 0},   {"dm3", 0},    {"дм³", 0},   {"dm³", 0},
    {"м3", 3},    {"м³", 3},   {"m3", 3},    {"m³", 3},     {"m^3", 3},   {"м^3", 3},
    {"куб.м", 3}, {"кубм", 3}, {"м.куб", 3}, {"м.куб.", 3}, {"тыс.л", 3}, {"тысл", 3},
};

// The length of the letter at s[i] (Latin or Cyrillic), 0 for any other character.
std::size_t letterAt(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 1;
    if ((c == 0xD0 || c == 0xD1) && i + 1 < s.size()) return 2;
    return 0;
}

// One column of a header: what it holds, its unit as written and the unit's scale.
struct HeaderColumn {
    Column column = Column::None;
    std::string unit;  // as written; empty for the default
    int scale = 0;
    bool known = true;
};

// The unit part of a header cell after its word and any words that describe the column: the
// contents of brackets that end the cell ("Уровень (мм)", "[мм]", "<мм>"), else what follows the
// last ",", "/" or ":" ("Уровень налива, мм"), else the rest ("Уровень мм").
std::string_view unitPart(std::string_view rest) {
    rest = trimmed(rest);
    for (const std::string_view pair : {"()", "[]", "<>"}) {
        if (rest.empty() || rest.back() != pair[1]) continue;
        const std::size_t open = rest.find_last_of(pair[0]);
        if (open != std::string_view::npos)
            return trimmed(rest.substr(open + 1, rest.size() - open - 2));
    }
    const std::size_t mark = rest.find_last_of(",/:");
    return mark == std::string_view::npos ? rest : trimmed(rest.substr(mark + 1));
}

HeaderColumn headerColumn(std::string_view cell) {
    HeaderColumn h;
    std::size_t end = 0;
    while (end < cell.size() && letterAt(cell, end) > 0) end += letterAt(cell, end);
    const std::string word = lowerCase(cell.substr(0, end));
    const auto named = [&word](const auto& words) {
        return std::find(std::begin(words), std::end(words), word) != std::end(words);
    };
    if (named(kLevelWords)) h.column = Column::Level;
    if (named(kVolumeWords)) h.column = Column::Volume;
    if (h.column == Column::None) return h;
    const std::string_view unit = unitPart(cell.substr(end));
    h.scale = h.column == Column::Level ? 1 : 0;
    if (unit.empty()) return h;
    h.unit = std::string(unit);
    std::string spelling;
    for (const char c : lowerCase(unit)) {
        if (c != ' ') spelling += c;
    }
    h.known = false;
    const auto look = [&](const auto& units) {
        for (const UnitSpelling& u : units) {
            if (u.spelling != spelling) continue;
            h.scale = u.scale;
            h.known = true;
        }
    };
    if (h.column == Column::Level) {
        look(kLevelUnits);
    } else {
        look(kVolumeUnits);
    }
    return h;
}

// Whether a cell is a unit alone, bracketed or not ("см", "(м3)"): a row of units under the words
// of a header.
bool unitAlone(std::string_view cell) {
    cell = trimmed(cell);
    for (const std::string_view pair : {"()", "[]", "<>"}) {
        if (cell.size() >= 2 && cell.front() == pair[0] && cell.back() == pair[1])
            cell = trimmed(cell.substr(1, cell.size() - 2));
    }
    std::string spelling;
    for (const char c : lowerCase(cell)) {
        if (c != ' ') spelling += c;
    }
    const auto in = [&spelling](const auto& units) {
        return std::any_of(std::begin(units), std::end(units),
                           [&spelling](const UnitSpelling& u) { return u.spelling == spelling; });
    };
    return !spelling.empty() && (in(kLevelUnits) || in(kVolumeUnits));
}

// The factor of a scale, for the operator: the unit's millimetres (levels) or litres (volumes).
int factorOf(int scale, Column column) {
    int f = 1;
    for (int i = column == Column::Level ? 1 : 0; i < scale; ++i) f *= 10;
    return f;
}

// A decimal's fraction digits beyond the first `places`, not all zero: the value is not whole in
// units of 10^-places.
bool fractionBeyond(const Decimal& d, int places) {
    if (d.fraction <= places) return false;
    const std::string_view tail = std::string_view(d.digits).substr(
        d.digits.size() - static_cast<std::size_t>(d.fraction - places));
    return tail.find_first_not_of('0') != std::string_view::npos;
}

// The file's text as UTF-8: valid UTF-8 is UTF-8, a file without a well-formed multi-byte sequence
// code page 1251. A file holding both such a sequence and a byte that is not UTF-8 is refused:
// empty, with the line of that byte in badLine.
std::optional<std::string> textOf(std::string_view body, int& badLine) {
    if (body.substr(0, kBom.size()) == kBom) body.remove_prefix(kBom.size());
    if (IsUtf8(body)) return std::string(body);
    bool multiByte = false;
    std::size_t firstBad = std::string_view::npos;
    for (std::size_t i = 0; i < body.size();) {
        if (static_cast<unsigned char>(body[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = Utf8SequenceAt(body, i);
        if (n == 0 && firstBad == std::string_view::npos) firstBad = i;
        multiByte = multiByte || n > 1;
        i += n == 0 ? 1 : n;
    }
    if (!multiByte) return Utf8From1251(body);
    badLine = 1;
    for (std::size_t i = 0; i < firstBad; ++i) {
        if (body[i] == '\n' || (body[i] == '\r' && body[i + 1] != '\n')) ++badLine;
    }
    return std::nullopt;
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// The most characters of a cell or a title a message shows.
constexpr std::size_t kShownCharacters = 40;

// A text for a message: control characters as "?", cut after kShownCharacters characters with "…".
std::string shortText(std::string_view text) {
    std::string shown = PrintableText(text);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if ((static_cast<unsigned char>(shown[i]) & 0xC0) == 0x80) continue;
        if (characters++ == kShownCharacters) return shown.substr(0, i) + "…";
    }
    return shown;
}

std::string quoted(std::string_view text) {
    return "\"" + shortText(text) + "\"";
}

struct Row {
    std::int32_t level;   // tenths of a millimetre
    std::int32_t volume;  // litres
    int line;
    std::size_t start;  // of the line in the text, for a message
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
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (kept > 0 && rows[first].level == r.level) {
            if (kept - first >= 2 || rows[first].volume == r.volume) continue;
        } else {
            first = kept;
        }
        rows[kept++] = rows[i];
    }
    rows.resize(kept);
}

// Rows read before the repeats among them are dropped; after that, twice as many as were kept.
constexpr std::size_t kRowsBeforeRepeatsGo = std::size_t{1} << 20;

// One table of the file as it is read.
struct Table {
    std::string title;
    bool titled = false;
    int line = 0;       // of its title, 0 without one
    bool data = false;  // its first data row has been read
    char separator = ',';
    int levelCell = 0;  // the cell of a row that holds the level; the other holds the volume
    int levelScale = 1, volumeScale = 0;
    int stepLine = 0;  // of the row marked as the step beyond
    // A line before the data that names both columns, and its number: the header it must be
    // directly above the data.
    std::string_view named;
    int namedLine = 0;
    // The decimal mark that spreadsheets writing this separator also use between thousands:
    // the first number written as such a separator would write it, its line, and whether
    // another number shows the mark as a decimal mark.
    struct MarkUse {
        int line = 0;
        std::string cell = {};
        bool decimal = false;
    };
    MarkUse thousands;
    std::vector<Row> rows;
    std::size_t repeatsGoAt = kRowsBeforeRepeatsGo;
    CsvReading reading;
};

class CsvReader {
public:
    CsvReader(const std::string& name, std::string& error)
        : name_(PrintableText(name)), base_(baseName(name)), error_(error) {}

    bool Read(const std::string& bytes, FDATA& forms, std::vector<CsvReading>& readings) {
        if (bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0)
            return Fail(1, "файл в UTF-16: сохраните таблицу как CSV в UTF-8 или в 1251");
        int badLine = 0;
        std::optional<std::string> text = textOf(bytes, badLine);
        if (!text) return Fail(badLine, "байты не UTF-8 в файле UTF-8: кодировки смешаны");
        Lines lines(*text);
        lines_ = &lines;
        Table table;
        std::string_view above;  // the last line before the data that is no title
        int aboveLine = 0;
        std::string_view line;
        while (lines.Next(line)) {
            const int number = lines.Number();
            line = trimmed(line);
            if (line.empty()) continue;
            if (const std::optional<std::string> cell = errorCell(line)) {
                return Fail(number,
                            quoted(*cell) + " не число и не заголовок таблицы (\"# ТЕКСТ\")");
            }
            if (std::optional<std::string> title = titleOf(line)) {
                if (!table.data && !above.empty() && ColumnsNamed(above) == 2) {
                    // A table exported without its rows, or a header for rows that are not there.
                    return Fail(aboveLine, "под заголовком " + quoted(above) + " нет строк данных");
                }
                if (table.data) {
                    if (!Finish(table, forms, readings)) return false;
                    table = Table();
                }
                if (!table.titled) {
                    table.title = *std::move(title);
                    table.titled = true;
                    table.line = number;
                }
                above = {};
                continue;
            }
            if (!table.data) {
                if (cellsOf(line, separatorOf(line)).empty()) continue;  // ";;", a blank row
                if (!FirstData(line)) {
                    above = line;
                    aboveLine = number;
                    if (ColumnsNamed(line) == 2) {
                        table.named = line;
                        table.namedLine = number;
                    }
                    continue;
                }
                table.data = true;
                table.separator = separatorOf(line);
                if (!ReadHeader(above, aboveLine, table)) return false;
                above = {};
            }
            if (!ReadRow(line, number, table)) return false;
        }
        if (table.data || table.titled || forms.Count() == 0) return Finish(table, forms, readings);
        return true;
    }

private:
    // Whether the line opens a table's data: its first cell is a number.
    static bool FirstData(std::string_view line) {
        const char separator = separatorOf(line);
        const std::vector<Cell> cells = cellsOf(line, separator);
        return !cells.empty() &&
               parseNumber(cells[0].text, separator != ',' || cells[0].quoted).has_value();
    }

    // How many of the kinds of column (level, volume) the cells of a line name.
    static int ColumnsNamed(std::string_view line) {
        bool level = false, volume = false;
        for (const Cell& c : cellsOf(line, separatorOf(line))) {
            const Column column = headerColumn(c.text).column;
            level = level || column == Column::Level;
            volume = volume || column == Column::Volume;
        }
        return int{level} + int{volume};
    }

    // The columns and units of the table from the line directly above its first data row: its
    // header when a cell of it names a column, else a title that sets nothing. Units anywhere
    // else are refused, not passed over: a header higher up, or a row of units under it.
    bool ReadHeader(std::string_view above, int line, Table& t) {
        t.reading.title = t.titled ? t.title : base_;
        std::vector<Cell> cells = cellsOf(above, t.separator);
        std::vector<HeaderColumn> columns;
        bool named = false;
        for (const Cell& c : cells) {
            columns.push_back(headerColumn(c.text));
            named = named || columns.back().column != Column::None;
        }
        if (!named && t.namedLine != 0) {
            return Fail(t.namedLine, "заголовок " + quoted(t.named) +
                                         " не прямо над данными, а единицы берутся только из "
                                         "строки над первой строкой данных");
        }
        if (!named && std::any_of(cells.begin(), cells.end(),
                                  [](const Cell& c) { return unitAlone(c.text); })) {
            return Fail(line, "единицы " + quoted(above) +
                                  " без названий столбцов: заголовок пишется одной строкой, "
                                  "как \"Уровень, мм;Объём, л\"");
        }
        if (!named) return true;
        if (cells.size() == 3 && cells[2].text == kCsvAsTable) {
            t.reading.asTable = true;
            columns.pop_back();
        }
        if (columns.size() != 2 || columns[0].column == Column::None ||
            columns[1].column == Column::None || columns[0].column == columns[1].column) {
            return Fail(line, "заголовок " + quoted(above) +
                                  " должен назвать два столбца: уровень и объём");
        }
        for (std::size_t i = 0; i < 2; ++i) {
            if (columns[i].known) continue;
            return Fail(line, "единица " + quoted(columns[i].unit) + " в заголовке " +
                                  quoted(cells[i].text) + " не известна");
        }
        t.levelCell = columns[0].column == Column::Level ? 0 : 1;
        const HeaderColumn& level = columns[static_cast<std::size_t>(t.levelCell)];
        const HeaderColumn& volume = columns[static_cast<std::size_t>(1 - t.levelCell)];
        t.levelScale = level.scale;
        t.volumeScale = volume.scale;
        t.reading.levelUnit = level.unit.empty() ? "мм" : level.unit;
        t.reading.volumeUnit = volume.unit.empty() ? "л" : volume.unit;
        t.reading.levelFactor = factorOf(level.scale, Column::Level);
        t.reading.volumeFactor = factorOf(volume.scale, Column::Volume);
        return true;
    }

    // One data row of the table.
    bool ReadRow(std::string_view line, int number, Table& t) {
        if (t.rows.size() >= t.repeatsGoAt) {
            keepFirstOfEachLevel(t.rows);
            t.repeatsGoAt = std::max(kRowsBeforeRepeatsGo, 2 * t.rows.size());
        }
        std::vector<Cell> cells = cellsOf(line, t.separator);
        if (cells.empty()) return true;  // a row of empty cells
        bool step = false;
        if (t.reading.asTable && cells.size() == 3 && cells[2].text == kCsvStepBeyond) {
            step = true;
            cells.pop_back();
        }
        std::vector<Decimal> values;
        for (const Cell& cell : cells) {
            std::optional<Decimal> v = parseNumber(cell.text, t.separator != ',' || cell.quoted);
            if (!v && cell.text.empty()) return Fail(number, "пустая ячейка в " + quoted(line));
            if (!v) return Fail(number, quoted(cell.text) + " не число");
            values.push_back(std::move(*v));
        }
        if (values.size() < 2)
            return Fail(number, quoted(line) + " — одно число, нужны уровень и объём");
        if (values.size() > 2) return Fail(number, quoted(line) + " — больше двух чисел");
        if (t.stepLine != 0) {
            return Fail(number, "строка после строки " + std::to_string(t.stepLine) + " «" +
                                    kCsvStepBeyond + "», а та последняя в таблице");
        }
        const auto l = static_cast<std::size_t>(t.levelCell);
        const Decimal& levelValue = values[l];
        const Decimal& volumeValue = values[1 - l];
        const std::string& levelText = cells[l].text;
        const std::string& volumeText = cells[1 - l].text;
        if (levelValue.negative && !levelValue.Zero())
            return Fail(number, "уровень " + quoted(levelText) + " ниже нуля");
        if (volumeValue.negative && !volumeValue.Zero())
            return Fail(number, "объём " + quoted(volumeText) + " ниже нуля");
        const std::optional<std::int32_t> level = scaled(levelValue, t.levelScale);
        if (!level) return Fail(number, quoted(levelText) + " вне диапазона");
        const std::optional<std::int32_t> volume = scaled(volumeValue, t.volumeScale);
        if (!volume) return Fail(number, quoted(volumeText) + " вне диапазона");
        if (step) t.stepLine = number;
        NoteMark(levelValue, levelText, number, t);
        NoteMark(volumeValue, volumeText, number, t);
        CsvReading& r = t.reading;
        if (fractionBeyond(levelValue, t.levelScale - 1)) ++r.roundedLevels;
        if (fractionBeyond(volumeValue, t.volumeScale)) ++r.roundedVolumes;
        r.lowest = r.rows == 0 ? *level : std::min<std::int64_t>(r.lowest, *level);
        r.highest = r.rows == 0 ? *level : std::max<std::int64_t>(r.highest, *level);
        ++r.rows;
        t.rows.push_back({*level, *volume, number, lines_->Start()});
        return true;
    }

    // The mark a thousands separator may be: "," inside quoted cells with "," separators, as
    // English settings write "1,234"; "." with ";" or tab, as German settings write "1.234".
    static char ThousandsMark(const Table& t) { return t.separator == ',' ? ',' : '.'; }

    // A decimal mark of a number read: "1,234" may be a thousands separator, "12,5" or "0,125"
    // shows the mark is a decimal one.
    static void NoteMark(const Decimal& d, const std::string& cell, int line, Table& t) {
        if (d.mark == 0 || d.mark != ThousandsMark(t)) return;
        Table::MarkUse& use = t.thousands;
        if (!d.LikeThousands()) {
            use.decimal = true;
        } else if (use.line == 0) {
            use.line = line;
            use.cell = cell;
        }
    }

    // The table's rows in order of level, each level once: a level given twice with two volumes
    // is refused, naming the lowest such level.
    bool DropDuplicates(const Table& t, std::vector<Row>& rows) {
        // Tables listed from the top of the tank down are common: rows go in order of level.
        keepFirstOfEachLevel(rows);
        std::size_t unique = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            if (unique > 0 && rows[unique - 1].level == r.level) {
                const Row& kept = rows[unique - 1];
                if (kept.volume == r.volume) continue;
                return Fail(std::max(kept.line, r.line),
                            "уровень " + LevelCell(t, r) + " уже в строке " +
                                std::to_string(std::min(kept.line, r.line)) + " с другим объёмом");
            }
            rows[unique++] = rows[i];
        }
        rows.resize(unique);
        return true;
    }

    // A table marked as the unit's table as it is: one row per 10 mm from level 0.
    bool OnTheGrid(const Table& t, const std::vector<Row>& rows) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].level == static_cast<std::int64_t>(100 * i)) continue;
            return Fail(rows[i].line, "уровень " + LevelCell(t, rows[i]) +
                                          " не на шаге 10 мм от 0, а в таблице с «" + kCsvAsTable +
                                          "» точки идут через 10 мм");
        }
        if (static_cast<std::int64_t>(rows.size()) > kMaxTablePoints) {
            return Fail(rows.back().line, std::to_string(rows.size()) + " точек, больше " +
                                              std::to_string(kMaxTablePoints));
        }
        return true;
    }

    // The table read becomes the next form of the set.
    bool Finish(Table& t, FDATA& forms, std::vector<CsvReading>& readings) {
        // A mark that only ever stands before three digits may as well be a thousands separator:
        // "1,234" is then 1234 as much as 1,234. Read only where the table shows it otherwise.
        if (const Table::MarkUse& use = t.thousands; use.line != 0 && !use.decimal) {
            return Fail(use.line, quoted(use.cell) + ": не ясно, «" + ThousandsMark(t) +
                                      "» отделяет тысячи или дробную часть; запишите числа без "
                                      "разделителя тысяч");
        }
        std::vector<Row>& rows = t.rows;
        if (!DropDuplicates(t, rows)) return false;
        if (rows.size() < 2) {
            error_ = name_ + (t.line > 0 ? ":" + std::to_string(t.line) : std::string()) +
                     ": меньше двух строк данных";
            return false;
        }
        if (t.reading.asTable) {
            if (!OnTheGrid(t, rows)) return false;
        } else if (const Row& top = rows.back(); PointsUpTo(top.level / 10) > kMaxTablePoints) {
            // The conversion takes whole millimetres and the unit counts its points in 16 bits.
            return Fail(top.line, "уровень " + LevelCell(t, top) + " даёт " +
                                      std::to_string(PointsUpTo(top.level / 10)) +
                                      " точек, больше " + std::to_string(kMaxTablePoints));
        }
        FORMA* form = forms.OpenForm(t.reading.asTable ? 1 : 4);
        if (form == nullptr) {
            return Fail(t.line, "больше " + std::to_string(kMaxForms) + " таблиц в файле");
        }
        // Printable, so that the title a technician sees is the one an export writes back.
        form->SetTitle(Cp1251FromUtf8(PrintableText(t.reading.title)));
        for (const Row& r : rows) {
            form->AppendRow(std::to_string(r.level), std::to_string(r.volume));
        }
        std::vector<Row>().swap(rows);
        readings.push_back(t.reading);
        return true;
    }

    bool Fail(int line, const std::string& why) {
        error_ = name_ + ":" + std::to_string(line) + ": " + why;
        return false;
    }

    // The level cell of a row as written, for a message.
    std::string LevelCell(const Table& t, const Row& r) const {
        const std::vector<Cell> cells = cellsOf(trimmed(lines_->At(r.start)), t.separator);
        return quoted(cells[static_cast<std::size_t>(t.levelCell)].text);
    }

    std::string name_;
    std::string base_;
    std::string& error_;
    const Lines* lines_ = nullptr;  // of the text being read
};

// "1 строка", "2 строки", "5 строк".
std::string counted(std::int64_t n, const char* one, const char* few, const char* many) {
    const std::int64_t tens = n % 100, units = n % 10;
    const char* word = many;
    if (units == 1 && tens != 11) word = one;
    if (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) word = few;
    return std::to_string(n) + " " + word;
}

// Tenths of a millimetre as millimetres: "1010", "1010,5".
std::string millimetres(std::int64_t tenths) {
    std::string s = std::to_string(tenths / 10);
    if (tenths % 10 != 0) s += "," + std::to_string(std::abs(tenths % 10));
    return s;
}

std::string unitText(const char* what, const std::string& unit, const char* base, int factor) {
    std::string s = std::string(what) + " " + (unit.empty() ? base : shortText(unit));
    if (factor != 1) s += std::string(" → ") + base + " ×" + std::to_string(factor);
    return s;
}

std::string readingText(const CsvReading& r) {
    std::string s = unitText("уровни", r.levelUnit, "мм", r.levelFactor) + ", " +
                    unitText("объёмы", r.volumeUnit, "л", r.volumeFactor);
    if (r.levelUnit.empty()) s += " (заголовка нет)";
    s += "; " + counted(r.rows, "строка", "строки", "строк") + ", уровни " + millimetres(r.lowest) +
         " … " + millimetres(r.highest) + " мм; ";
    if (r.roundedLevels == 0 && r.roundedVolumes == 0) {
        s += "без округления";
    } else {
        s += "округлено:";
        if (r.roundedVolumes > 0)
            s += " " + counted(r.roundedVolumes, "объём", "объёма", "объёмов") +
                 " до целых литров" + (r.roundedLevels > 0 ? "," : "");
        if (r.roundedLevels > 0)
            s += " " + counted(r.roundedLevels, "уровень", "уровня", "уровней") + " до целых мм";
    }
    if (r.asTable) s += std::string("; ") + kCsvAsTable + ", без шага за последним уровнем";
    return s;
}

// "# TITLE" and its line end; quoted as a cell when the title ends in what the reader drops after
// a title as a spreadsheet's empty cells (";", "," or a tab), so that it reads back whole.
std::string titleLine(const std::string& title) {
    if (title.empty() || std::string_view(";,\t").find(title.back()) == std::string_view::npos)
        return "# " + title + '\n';
    std::string quotedTitle = "\"# ";
    for (const char c : title) quotedTitle += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quotedTitle + "\"\n";
}

}  // namespace

bool IsCsvPath(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string ext = path.substr(dot);
    return ext == ".csv" || ext == ".CSV";
}

bool ParseCsvTables(const std::string& bytes, const std::string& name, FDATA& forms,
                    std::vector<CsvReading>& readings, std::string& error) {
    forms.Clear();
    readings.clear();
    if (CsvReader(name, error).Read(bytes, forms, readings)) return true;
    forms.Clear();
    readings.clear();
    return false;
}

std::string CsvReadingText(const std::string& name, const std::vector<CsvReading>& readings) {
    std::string out;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (i > 0) out += '\n';
        out += PrintableText(name) + ": ";
        if (readings.size() > 1) {
            out += "таблица " + std::to_string(i + 1) + " «" + shortText(readings[i].title) + "»: ";
        }
        out += readingText(readings[i]);
    }
    return out;
}

bool ReadCsvTable(FDATA& forms, const std::string& path) {
    forms.Clear();
    errno = 0;
    const std::optional<std::string> bytes = sork::ReadRegularFile(path);
    if (!bytes) {
        CurrentPrompt().MessageDetailed(UnreadableFileMessage(path, errno));
        return false;
    }
    std::string error;
    try {
        std::vector<CsvReading> readings;
        if (ParseCsvTables(*bytes, path, forms, readings, error)) {
            forms.SetReadingNote(CsvReadingText(path, readings));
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

std::string CsvTableText(const PARTAB& table, const std::string& title, bool stepBeyond) {
    std::string out = titleLine(title) + kHeader + ';' + kCsvAsTable + '\n';
    for (int j = 0; j < table.Points(); ++j) {
        out +=
            std::to_string(10 * static_cast<long long>(j)) + ';' + std::to_string(table.Value(j));
        if (stepBeyond && j + 1 == table.Points()) out += std::string(";") + kCsvStepBeyond;
        out += '\n';
    }
    return out;
}

std::string CsvFormsText(const FDATA& forms, const GROUPTAB& group, int only) {
    std::string out;
    for (int i = 0; i < forms.Count(); ++i) {
        if (only >= 0 && i != only) continue;
        const FORMA& form = forms.Form(i);
        const std::string title = DisplayText(form.Title());
        if (!out.empty()) out += '\n';
        if (form.Converted() && i < group.Count()) {
            out += CsvTableText(group.Table(i), title, form.Kind() == 4);
        } else {
            // Its header with no rows under it: read back, the file is refused at that table,
            // never read with the next table's rows in its place.
            out += titleLine(title) + kHeader + ';' + kCsvAsTable + '\n';
        }
    }
    return out;
}

}  // namespace zemtab
