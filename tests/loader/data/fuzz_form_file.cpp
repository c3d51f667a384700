// libFuzzer target: any bytes as a form file of each kind, through the reader, the check pass, the
// writer and a second read of what was written, which must give the same forms back where the
// layout carries them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "loader/data/Convert.h"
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

    FDATA set;
    ParseFormFileText(set, text, kind);
    if (set.Count() > kMaxForms) std::abort();
    set.Check();
    for (int i = 0; i < set.Count(); ++i) {
        const FORMA& f = set.Form(i);
        if (f.LevelColumn().size() != f.VolumeColumn().size()) std::abort();
        if (f.FitsByte() && !f.Converted()) std::abort();
        (void)DisplayText(f.Title());
    }

    const std::string written = FormFileText(set);
    FDATA back;
    ParseFormFileText(back, written, kind);
    if (back.Count() != set.Count()) std::abort();
    // What was read from a file reads back the same after a write.
    if (carriedWhole(set) && !back.Equals(set)) std::abort();
    // And a second write gives the same bytes.
    if (FormFileText(back) != written) std::abort();
    return 0;
}
