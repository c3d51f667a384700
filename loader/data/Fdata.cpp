#include "loader/data/Fdata.h"

#include "loader/data/Convert.h"
#include "loader/data/CsvTable.h"
#include "loader/data/FormFile.h"

namespace zemtab {

void FDATA::Clear() {
    count_ = 0;
    readingNote_.clear();
    for (FORMA& f : forms_) f.Clear();
}

void FDATA::SetForm(int i, const FORMA& form) {
    if (i >= 0 && i < count_) Form(i).Assign(form);
}

void FDATA::Assign(const FDATA& other) {
    if (&other == this) return;
    for (int i = 0; i < other.count_; ++i) Form(i).Assign(other.Form(i));
    count_ = other.count_;
}

bool FDATA::Equals(const FDATA& other) const {
    if (count_ != other.count_) return false;
    for (int i = 0; i < count_; ++i) {
        if (!Form(i).Equals(other.Form(i))) return false;
    }
    return true;
}

bool FDATA::AppendForm() {
    if (count_ >= kMaxForms) return false;
    Form(count_).Init(1);
    ++count_;
    return true;
}

bool FDATA::InsertForm(int i) {
    if (i < 0 || i >= count_ || count_ >= kMaxForms) return false;
    // Moves from the top down so that no form is overwritten before it has moved: with three forms
    // and i = 1, form 2 goes to 3, then 1 to 2.
    for (int k = count_; k > i; --k) Form(k) = std::move(Form(k - 1));
    Form(i) = FORMA();
    Form(i).Init(1);
    ++count_;
    return true;
}

bool FDATA::DeleteForm(int i) {
    if (count_ < 2 || i < 0 || i >= count_) return false;
    // Closes the gap upwards from i: with three forms and i = 0, form 1 goes to 0 and 2 to 1,
    // leaving slot 2 to be reset.
    for (int k = i; k + 1 < count_; ++k) Form(k) = std::move(Form(k + 1));
    --count_;
    Form(count_) = FORMA();
    Form(count_).Clear();
    return true;
}

FORMA* FDATA::OpenForm(int k) {
    if (count_ >= kMaxForms) return nullptr;
    FORMA& f = Form(count_++);
    f = FORMA();
    f.SetKind(k);
    return &f;
}

void FDATA::Rebuild(const GROUPTAB& group) {
    Clear();
    for (int i = 0; i < group.Count(); ++i) {
        FORMA& f = Form(i);
        f.SetKind(1);
        f.SetTitle("t" + std::to_string(i + 1));
        const PARTAB& t = group.Table(i);
        for (int j = 0; j < t.Points(); ++j) f.AppendRow({}, std::to_string(t.Value(j)));
    }
    // Form does not check the count, so the slots can be filled while it is still 0.
    count_ = group.Count();
}

bool FDATA::Read(const std::string& path) {
    return IsCsvPath(path) ? ReadCsvTable(*this, path) : ReadFormFile(*this, path);
}

bool FDATA::Write(std::string& path) const {
    return WriteFormFile(*this, path);
}

bool FDATA::ToGroup(GROUPTAB& group) {
    return BuildGroup(*this, group);
}

void FDATA::Check() {
    CheckForms(*this);
}

}  // namespace zemtab
