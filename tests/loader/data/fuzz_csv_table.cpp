// libFuzzer target: any bytes as a CSV file, through the reader, the check pass and the lint; an
// accepted table is a form of two or more records in rising order that converts, and the CSV
// written from the set's tables reads back, however often it goes round, as the same tables point
// for point with the same titles (or is refused, when a table falls below 0 past its last level).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "loader/data/Convert.h"
#include "loader/data/CsvTable.h"
#include "loader/data/Lint.h"
#include "loader/data/Text1251.h"

using namespace zemtab;

namespace {

bool sameTables(const FDATA& a, const GROUPTAB& ga, const FDATA& b, const GROUPTAB& gb) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        if (a.Form(i).Title() != b.Form(i).Title()) return false;
        if (ga.Table(i).Points() != gb.Table(i).Points()) return false;
        for (int j = 0; j < ga.Table(i).Points(); ++j) {
            if (ga.Table(i).Value(j) != gb.Table(i).Value(j)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FDATA forms;
    std::vector<CsvReading> readings;
    std::string error;
    if (!ParseCsvTables(bytes, "f.csv", forms, readings, error)) {
        // A refusal names the file, never shows a control character, and stays short.
        if (error.rfind("f.csv:", 0) != 0 || PrintableText(error) != error || error.size() > 600)
            std::abort();
        return 0;
    }
    if (forms.Count() < 1 || static_cast<std::size_t>(forms.Count()) != readings.size())
        std::abort();
    (void)CsvReadingText("f.csv", readings);
    for (int t = 0; t < forms.Count(); ++t) {
        const FORMA& form = forms.Form(t);
        if (form.Rows() < 2) std::abort();
        std::int32_t previous = -1;
        for (int i = 0; i < form.Rows(); ++i) {
            const auto level = ParseInteger(form.Level(i));
            const auto volume = ParseInteger(form.Volume(i));
            if (!level || *level <= previous || !volume || *volume < 0) std::abort();
            previous = *level;
        }
        (void)DisplayText(form.Title());
        PARTAB table;
        if (!ConvertForm(form, table) || table.Points() > kMaxTablePoints) std::abort();
        (void)LintForm(form, t + 1);
    }

    // Exported and read back, twice: the same tables. A table that falls below 0 beyond its last
    // level is refused as it is read back, as a project refuses it.
    GROUPTAB group;
    BuildGroup(forms, group);
    std::string text = CsvFormsText(forms, group);
    for (int i = 0; i < group.Count(); ++i) {
        for (int j = 0; j < group.Table(i).Points(); ++j) {
            if (group.Table(i).Value(j) >= 0) continue;
            FDATA back;
            if (ParseCsvTables(text, "t.csv", back, readings, error)) std::abort();
            return 0;
        }
    }
    for (int round = 0; round < 2; ++round) {
        FDATA back;
        if (!ParseCsvTables(text, "t.csv", back, readings, error)) std::abort();
        GROUPTAB again;
        BuildGroup(back, again);
        if (!sameTables(forms, group, back, again)) std::abort();
        text = CsvFormsText(back, again);
    }
    return 0;
}
