// libFuzzer target: any bytes as a form file of each kind, through the reader, the check pass, the
// writer and a second read of what was written, which must give the same forms back where the
// layout carries them; and the rule of which cells read back (FormCell) against the reader: every
// cell read from a file obeys it, and a cell made of the first bytes comes back through a write
// and a read exactly when the rule says so (a kind-4 level beyond every table excepted: the reader
// keeps it, so that its form opens and can be mended, and the writer refuses it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "loader/data/Convert.h"
#include "loader/data/FormCell.h"
#include "loader/data/FormFile.h"
#include "loader/data/Text1251.h"

using namespace zemtab;

namespace {

// Kind 1 and kind 4 rows survive a write and a read as they stand only when their cells hold what
// the writer can carry: digits for kind 1, one token (or nothing, for the volume) for kind 4.
bool carriedWhole(const FDATA& set) {
    const int kind = set.Form(0).Kind();
    for (int i = 0; i < set.Count(); ++i) {
        if (set.Form(i).Kind() != kind) return false;
        for (const std::string& t : set.Form(i).LevelColumn()) {
            if (t.empty()) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int kind = 1 + data[0] % 4;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    // A cell of up to 12 bytes, as an operator might have typed it, in row 1 of a form of three.
    const std::string cell = text.substr(0, 12);
    for (const FormColumn column : {FormColumn::Level, FormColumn::Volume}) {
        FDATA one;
        FORMA& f = *one.OpenForm(kind);
        for (const char* v : {"0", "10", "20"}) f.AppendRow(v, v);
        if (column == FormColumn::Level) {
            f.SetLevel(1, cell);
        } else {
            f.SetVolume(1, cell);
        }
        FDATA back;
        const bool same = ParseFormFileText(back, FormFileText(one), kind) && back.Equals(one);
        const bool beyond =
            kind == 4 && column == FormColumn::Level && !KindFourLevelWithinTable(cell);
        if (same != CellReadsBack(kind, column, 1, cell) && !beyond) std::abort();
    }

    FDATA set;
    if (!ParseFormFileText(set, text, kind)) {
        if (set.Count() != 0) std::abort();
        return 0;
    }
    if (set.Count() > kMaxForms) std::abort();
    for (int i = 0; i < set.Count(); ++i) {
        const FORMA& f = set.Form(i);
        if (f.Generated() && f.Rows() > kMaxTablePoints) std::abort();
        for (int j = 0; j < f.Rows(); ++j) {
            const auto at = static_cast<std::size_t>(j);
            const std::string_view level = f.LevelColumn().Cell(at);
            const bool beyond = kind == 4 && !KindFourLevelWithinTable(level);
            if ((!beyond && !CellReadsBack(kind, FormColumn::Level, j, level)) ||
                !CellReadsBack(kind, FormColumn::Volume, j, f.VolumeColumn().Cell(at))) {
                std::abort();
            }
        }
    }
    set.Check();
    for (int i = 0; i < set.Count(); ++i) {
        const FORMA& f = set.Form(i);
        // A form cut short, or holding a level beyond every table, opens marked "-".
        if (f.Cut() && f.Converted()) std::abort();
        if (f.LevelColumn().size() != f.VolumeColumn().size()) std::abort();
        if (f.FitsByte() && !f.Converted()) std::abort();
        (void)DisplayText(f.Title());
    }

    const std::string written = FormFileText(set);
    FDATA back;
    if (!ParseFormFileText(back, written, kind)) std::abort();
    if (back.Count() != set.Count()) std::abort();
    // What was read from a file reads back the same after a write.
    if (carriedWhole(set) && !back.Equals(set)) std::abort();
    // And a second write gives the same bytes.
    if (FormFileText(back) != written) std::abort();
    return 0;
}
