#include "loader/data/Eprj.h"

#include <algorithm>

#include "loader/data/Convert.h"
#include "loader/data/Prompt.h"

namespace zemtab {

namespace {

constexpr const char* kFormError = " Ошибка формы! ";

}  // namespace

void EPROJECT::Clear() {
    name_.clear();
    modified_ = false;
    forms_.Clear();
}

void EPROJECT::New() {
    Clear();
    name_ = kNewProjectName;
    forms_.AppendForm();
    modified_ = true;
}

bool EPROJECT::Load(const std::string& path) {
    Clear();
    if (!forms_.Read(path)) return false;
    for (int i = 0; i < forms_.Count(); ++i) {
        if (forms_.Form(i).Rows() < kMinRows) {
            CurrentPrompt().Message(kFormError);
            return false;
        }
    }
    name_ = path;
    return true;
}

bool EPROJECT::Save(std::string& path) {
    if (!forms_.Write(path)) return false;
    modified_ = false;
    return true;
}

bool EPROJECT::Import(EPROJECT& source) {
    // The source may be this project itself: its name survives the clear.
    const std::string name = source.name_;
    GROUPTAB group;
    // Group and titles are both taken before Clear, which would empty the forms they come from
    // when source is this project.
    const bool any = source.BuildGroup(group);
    FDATA titles;
    source.CopyOut(titles);
    Clear();
    name_ = name;
    if (!any) return false;
    forms_.Rebuild(group);
    for (int i = 0; i < forms_.Count(); ++i) forms_.Form(i).SetTitle(titles.Form(i).Title());
    return true;
}

CarryFault EPROJECT::CarryFaultOf(int i) const {
    const FORMA& form = forms_.Form(i);
    if (form.Rows() < kMinRows) return CarryFault::TooFewRows;
    const TFormList& volumes = form.VolumeColumn();
    const bool negative = std::any_of(volumes.begin(), volumes.end(), [](const std::string& v) {
        return !v.empty() && v.front() == '-';
    });
    return negative ? CarryFault::NegativeVolume : CarryFault::None;
}

void EPROJECT::TakeFromGroup(const GROUPTAB& group, const std::string& name) {
    Clear();
    name_ = name;
    forms_.Rebuild(group);
    modified_ = true;
}

void EPROJECT::AcceptEdited(const FDATA& copy) {
    // Compared before the assignment, after which the two sets would match; an unchanged copy
    // leaves an earlier modified mark on.
    if (!copy.Equals(forms_)) modified_ = true;
    forms_.Assign(copy);
}

bool EPROJECT::AppendForm() {
    const bool ok = forms_.AppendForm();
    modified_ = modified_ || ok;
    return ok;
}

bool EPROJECT::InsertForm(int i) {
    const bool ok = forms_.InsertForm(i);
    modified_ = modified_ || ok;
    return ok;
}

bool EPROJECT::DeleteForm(int i) {
    const bool ok = forms_.DeleteForm(i);
    // A refused deletion leaves the flag as it was.
    modified_ = modified_ || ok;
    return ok;
}

void EPROJECT::CopyForm(int i) {
    if (i < 0 || i >= kMaxForms) return;
    clipboard_.form.Assign(forms_.Form(i));
    clipboard_.full = 1;
}

void EPROJECT::PasteForm(int i) {
    if (clipboard_.full == 0) return;
    forms_.SetForm(i, clipboard_.form);
    modified_ = true;
}

bool EPROJECT::BuildGroup(GROUPTAB& group) {
    return zemtab::BuildGroup(forms_, group);
}

void EPROJECT::Check() {
    CheckForms(forms_);
}

std::string EPROJECT::LastLevel(int i) const {
    const FORMA& f = forms_.Form(i);
    // With no rows the index would be -1, so the empty text is returned instead.
    return f.Rows() > 0 ? f.Level(f.Rows() - 1) : std::string();
}

std::string EPROJECT::LastVolume(int i) const {
    const FORMA& f = forms_.Form(i);
    return f.Rows() > 0 ? f.Volume(f.Rows() - 1) : std::string();
}

}  // namespace zemtab
