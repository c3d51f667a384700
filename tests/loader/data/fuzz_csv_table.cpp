// libFuzzer target: any bytes as a CSV table, through the reader, the check pass and the lint;
// an accepted table is a kind-4 form of two or more records in rising order that converts, and the
// CSV written from its numeric table reads back with the same points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "loader/data/Convert.h"
#include "loader/data/CsvTable.h"
#include "loader/data/Lint.h"
#include "loader/data/Text1251.h"

using namespace zemtab;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FORMA form;
    std::string error;
    if (!ParseCsvTable(bytes, "f.csv", form, error)) {
        // A refusal names the file, and never shows a control character.
        if (error.rfind("f.csv:", 0) != 0 || PrintableText(error) != error) std::abort();
        return 0;
    }
    if (form.Kind() != 4 || form.Rows() < 2) std::abort();
    std::int32_t previous = -1;
    for (int i = 0; i < form.Rows(); ++i) {
        const auto level = ParseInteger(form.Level(i));
        if (!level || *level <= previous || !ParseInteger(form.Volume(i))) std::abort();
        previous = *level;
    }
    (void)DisplayText(form.Title());

    PARTAB table;
    if (!ConvertForm(form, table) || table.Points() > kMaxTablePoints) std::abort();
    (void)LintForm(form, 1);

    // Read back, the table gains a point beyond its last level, as every kind-4 form does.
    if (table.Points() >= kMaxTablePoints) return 0;
    FORMA back;
    if (!ParseCsvTable(CsvTableText(table), "t.csv", back, error)) std::abort();
    PARTAB again;
    if (!ConvertForm(back, again) || again.Points() != table.Points() + 1) std::abort();
    for (int i = 0; i < table.Points(); ++i) {
        if (again.Value(i) != table.Value(i)) std::abort();
    }
    return 0;
}
