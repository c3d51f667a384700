/*
 * Checks a form and collects findings, each with a level and a row where it has them. Run parses
 * the cells once into optional numbers, reports those that gave none, then the volumes that fall
 * between neighbouring levels. If every cell parsed, it converts the form and tests the table's
 * values and differences against the 16-bit and one-byte ranges; when the conversion fails, it
 * looks for the reason in the records. LintForms joins the results of a set, form by form.
 */
#include "loader/data/Lint.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "loader/data/Convert.h"
#include "loader/data/Text1251.h"

namespace zemtab {

namespace {

constexpr const char* kFalls = "объём убывает";
constexpr const char* kWordRange = " вне -32768 .. 32767";
constexpr const char* kByteRange = " вне -128 .. 127";

bool fits16(std::int64_t v) {
    return v >= INT16_MIN && v <= INT16_MAX;
}

// Compares directly, because a cell byte above 127 can be negative as a char, which std::isdigit
// does not accept.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Why a cell does not convert: a number the table cannot take, or no number at all.
std::string cellFault(const std::string& cell, bool integer) {
    std::string why = " не число";
    // The callers pass only cells already refused, so a number here fails by its form or its size.
    // With integer set, anything but digits after an optional sign makes it "not whole"; digits
    // alone mean it is out of range.
    if (ParseDecimal(cell)) {
        const std::size_t from = !cell.empty() && (cell[0] == '-' || cell[0] == '+') ? 1 : 0;
        const bool whole =
            std::all_of(cell.begin() + static_cast<std::ptrdiff_t>(from), cell.end(), isDigit);
        why = integer && !whole ? " не целое число" : " вне диапазона";
    }
    return "\"" + DisplayText(cell) + "\"" + why;
}

class Linter {
public:
    Linter(const FORMA& form, int channel) : form_(form), channel_(channel) {}

    std::vector<LintFinding> Run() {
        ReadRecords();
        const bool cells = LintCells();
        LintFalls();
        if (cells) LintTable();
        // kNoLevel is the smallest int, so findings without a level come first. Findings at the
        // same level keep the order of the passes: cells, falls, table.
        std::stable_sort(out_.begin(), out_.end(), [](const LintFinding& a, const LintFinding& b) {
            return a.levelMm < b.levelMm;
        });
        return std::move(out_);
    }

private:
    int Rows() const { return form_.Rows(); }
    std::size_t At(int i) const { return static_cast<std::size_t>(i); }

    void Add(int levelMm, int row, LintKind kind, std::string text) {
        out_.push_back({channel_, levelMm, std::move(text), row, kind});
    }

    void ReadRecords() {
        levels_.resize(At(Rows()));
        volumes_.resize(At(Rows()));
        for (int i = 0; i < Rows(); ++i) {
            // A generated level is taken from the row number, not from the cell's text, so it
            // cannot be missing.
            levels_[At(i)] = form_.Generated() ? std::optional<std::int32_t>(10 * i)
                                               : ParseInteger(form_.Level(i));
            volumes_[At(i)] = RecordVolume(form_, i);
        }
    }

    // The record's level in mm (kind 4 keeps tenths).
    int LevelOf(int i) const {
        const auto& level = levels_[At(i)];
        if (!level) return kNoLevel;
        // The division drops the tenths, so records at 100 and 105 both count as 10 mm.
        return form_.Generated() ? *level : *level / 10;
    }

    // The first record at a level of the numeric table, -1 when no record lies there.
    int RowAt(int levelMm) {
        if (form_.Generated())
            return levelMm % 10 == 0 && levelMm / 10 < Rows() ? levelMm / 10 : -1;
        if (rowOfLevel_.empty()) {
            // Filled on demand, as levels_ no longer changes after ReadRecords. Walking backwards
            // lets the lowest row overwrite later ones that fall on the same millimetre.
            for (int i = Rows() - 1; i >= 0; --i) {
                if (levels_[At(i)]) rowOfLevel_[LevelOf(i)] = i;
            }
        }
        const auto found = rowOfLevel_.find(levelMm);
        return found == rowOfLevel_.end() ? -1 : found->second;
    }

    // True when every cell converts.
    bool LintCells() {
        bool all = true;
        for (int i = 0; i < Rows(); ++i) {
            if (!levels_[At(i)]) {
                Add(kNoLevel, i, LintKind::BadCell, cellFault(form_.Level(i), true));
                all = false;
            }
            if (!volumes_[At(i)]) {
                Add(LevelOf(i), i, LintKind::BadCell,
                    cellFault(form_.Volume(i), form_.Kind() != 2));
                all = false;
            }
        }
        return all;
    }

    // The records with both cells in order of level; equal levels keep the form's order, as the
    // conversion sorts them.
    std::vector<int> RecordsByLevel() const {
        std::vector<int> order;
        for (int i = 0; i < Rows(); ++i) {
            if (levels_[At(i)] && volumes_[At(i)]) order.push_back(i);
        }
        std::stable_sort(order.begin(), order.end(),
                         [this](int a, int b) { return *levels_[At(a)] < *levels_[At(b)]; });
        return order;
    }

    void LintFalls() {
        const std::vector<int> order = RecordsByLevel();
        for (std::size_t k = 1; k < order.size(); ++k) {
            const int before = order[k - 1];
            const int i = order[k];
            // Each record is compared with its neighbour only: 100, 90 and 95 litres at 10, 20 and
            // 30 mm give one finding, at 20 mm. Neighbours at an equal level are not reported.
            if (*levels_[At(i)] > *levels_[At(before)] && *volumes_[At(i)] < *volumes_[At(before)])
                Add(LevelOf(i), i, LintKind::VolumeFalls, kFalls);
        }
    }

    // Records that convert but make no table: only the explicit levels of kind 4 can.
    void LintNoTable() {
        if (KindInfo(form_.Kind()) == nullptr) {
            Add(kNoLevel, -1, LintKind::BadCell,
                "вид таблицы " + std::to_string(form_.Kind()) + " неизвестен");
            return;
        }
        // The causes are tried in turn, and the size test has to come before order.back(), which
        // needs a record. What is left after the point limit is put down to levels below 0.
        const std::vector<int> order = RecordsByLevel();
        if (order.size() < 2) {
            Add(kNoLevel, -1, LintKind::BadCell, "меньше двух записей");
            return;
        }
        const int top = order.back();
        const std::int64_t points = PointsUpTo(LevelOf(top));
        if (points > kMaxTablePoints) {
            Add(LevelOf(top), top, LintKind::UnitRange,
                std::to_string(points) + " точек, больше " + std::to_string(kMaxTablePoints));
        } else {
            Add(LevelOf(top), top, LintKind::BadCell, "все уровни ниже 0");
        }
    }

    void LintTable() {
        if (form_.Cut()) {
            // The row past the last one stored, as the file numbers its records.
            const int last = Rows() - 1;
            // With 65535 rows stored, last is 65534 at 655340 mm, so the finding goes to 655350 mm
            // and names record 65536.
            Add(last >= 0 ? LevelOf(last) + 10 : 0, last, LintKind::UnitRange,
                "в файле больше " + std::to_string(kMaxTablePoints) + " записей, с записи " +
                    std::to_string(kMaxTablePoints + 1) + " не прочитаны");
            return;
        }
        PARTAB table;
        if (!ConvertForm(form_, table)) {
            LintNoTable();
            return;
        }
        const int n = table.Points();
        // Widened to 64 bits, because differences of 32-bit volumes can overflow 32 bits.
        const auto value = [&table](int i) { return static_cast<std::int64_t>(table.Value(i)); };
        if (n > kMaxTablePoints) {
            // Points 0 to 65534 fit, so the first one too many is 65535, at 655350 mm.
            const int level = 10 * static_cast<int>(kMaxTablePoints);
            Add(level, RowAt(level), LintKind::UnitRange,
                std::to_string(n) + " точек, больше " + std::to_string(kMaxTablePoints));
        }
        if (n >= 1 && !fits16(value(0))) {
            Add(0, RowAt(0), LintKind::UnitRange,
                "первое значение " + std::to_string(value(0)) + kWordRange);
        }
        const bool firstFits = n < 2 || fits16(value(1) - value(0));
        if (!firstFits) {
            Add(10, RowAt(10), LintKind::UnitRange,
                "первая разность " + std::to_string(value(1) - value(0)) + kWordRange);
        }
        bool byte = true;
        for (int i = 2; i < n; ++i) {
            // Values 0, 100, 470 give 470 - 200 + 0 = 270, reported at 10 mm, the middle point.
            const std::int64_t d = value(i) - 2 * value(i - 1) + value(i - 2);
            if (d >= -128 && d <= 127) continue;
            byte = false;
            // At the middle of the three points, the record the editor frames.
            const int level = 10 * (i - 1);
            Add(level, RowAt(level), LintKind::SecondDifference, SecondDifferenceText(d));
        }
        // Without the one-byte coding every difference needs 16 bits.
        if (byte || !firstFits) return;
        // Starts at 2, as the first difference was tested above. Differences of 32700 and then
        // 32800 alone do not lead here: the later one is past 32767, but their second difference
        // of 100 fits the byte.
        for (int i = 2; i < n; ++i) {
            const std::int64_t d = value(i) - value(i - 1);
            if (fits16(d)) continue;
            Add(10 * i, RowAt(10 * i), LintKind::UnitRange,
                "разность " + std::to_string(d) + kWordRange);
        }
    }

    const FORMA& form_;
    int channel_;
    std::vector<std::optional<std::int32_t>> levels_;   // kind 4: tenths of a millimetre
    std::vector<std::optional<std::int32_t>> volumes_;  // litres
    std::unordered_map<int, int> rowOfLevel_;
    std::vector<LintFinding> out_;
};

}  // namespace

std::vector<LintFinding> LintForm(const FORMA& form, int channel) {
    return Linter(form, channel).Run();
}

std::vector<LintFinding> LintForms(const FDATA& forms) {
    std::vector<LintFinding> all;
    // Findings are sorted within a form only; the forms follow one another by channel.
    for (int i = 0; i < forms.Count(); ++i) {
        std::vector<LintFinding> one = LintForm(forms.Form(i), i + 1);
        all.insert(all.end(), std::make_move_iterator(one.begin()),
                   std::make_move_iterator(one.end()));
    }
    return all;
}

std::string SecondDifferenceText(std::int64_t d) {
    return "вторая разность " + std::to_string(d) + kByteRange;
}

std::string LintLine(const LintFinding& finding) {
    const std::string level = finding.levelMm == kNoLevel ? "-" : std::to_string(finding.levelMm);
    return std::to_string(finding.channel) + '\t' + level + '\t' + finding.text;
}

}  // namespace zemtab
