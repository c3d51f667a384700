// EPROJECT: the working set of calibration tables for one secondary unit, form i for channel i,
// with its name, a modified flag and a one-form clipboard. It is stored as a form file; forms that
// enter the main project are always kind 1 (litres at 10 mm steps from level 0).
#pragma once

#include <cstdint>
#include <string>

#include "loader/data/Fdata.h"

namespace zemtab {

// The name of a project taken from the unit's tables.
inline constexpr const char* kUnitProjectName = "Ортана";
// The name of a new project.
inline constexpr const char* kNewProjectName = "NONAME";
// The fewest rows a form of a project has: Load refuses a file with a shorter form, and the table
// editor never deletes below it.
inline constexpr int kMinRows = 2;

// Why a form taken from the unit could not go into a form file that loads back.
enum class CarryFault {
    None,
    TooFewRows,      // fewer than kMinRows: a project cannot load it
    NegativeVolume,  // volumes below 0: a form file cannot hold them
};

// The one-form clipboard: filled by a copy and never emptied again.
struct TABBUF {
    std::uint8_t full = 0;
    FORMA form;
};

class EPROJECT {
public:
    EPROJECT() = default;

    // Name empty, modified off, no forms.
    void Clear();
    // One kind-1 form with levels 0, 10, 20 and volumes 0, 1, 2; name "NONAME"; modified.
    void New();
    // Reads the form file; every form needs 2 rows or more (" Ошибка формы! "). On success the
    // name becomes the path. The modified flag stays off.
    bool Load(const std::string& path);
    // Writes the forms; path's extension becomes that of form 0's kind. Modified off on success.
    bool Save(std::string& path);
    // The main window's import: kind-1 forms rebuilt from source's converted tables, titles and
    // name kept. Sets the source's converted flags. False when the source has no form.
    bool Import(EPROJECT& source);
    // The forms rebuilt from the group (titles "t1", "t2", ...), under the given name; modified.
    void TakeFromGroup(const GROUPTAB& group, const std::string& name);

    void CopyOut(FDATA& copy) const { copy.Assign(forms_); }
    // The edited copy replaces the forms; modified when it differs from them.
    void AcceptEdited(const FDATA& copy);

    bool AppendForm();
    bool InsertForm(int i);
    bool DeleteForm(int i);
    void CopyForm(int i);
    void PasteForm(int i);

    // The group for writing to or comparing with the unit; false when there is no form.
    bool BuildGroup(GROUPTAB& group);
    // The check pass: every form's converted and byte-fit flags.
    void Check();
    bool Converted(int i) const { return forms_.Form(i).Converted(); }
    bool FitsByte(int i) const { return forms_.Form(i).FitsByte(); }
    // Level and volume cell of form i's last row; empty when it has no rows.
    std::string LastLevel(int i) const;
    std::string LastVolume(int i) const;

    // Whether form i would come back from the project's form file as it stands.
    CarryFault CarryFaultOf(int i) const;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    // Titles are edited directly; that does not mark the project modified.
    const std::string& Title(int i) const { return forms_.Form(i).Title(); }
    void SetTitle(int i, const std::string& title) { forms_.Form(i).SetTitle(title); }

    bool Modified() const { return modified_; }
    int Count() const { return forms_.Count(); }
    const FDATA& Forms() const { return forms_; }
    const TABBUF& Clipboard() const { return clipboard_; }

private:
    std::string name_;
    bool modified_ = false;
    FDATA forms_;
    TABBUF clipboard_;
};

}  // namespace zemtab
