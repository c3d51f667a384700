/*
 * Edits a form's two text columns in step, so that row i of one belongs to row i of the other. The
 * kind table decides through SetKind whether levels are typed or generated, and for generated
 * kinds the row operations replace the level they are given by ten times the row number. SetKind
 * does not touch rows already present, so Init clears first and sets the kind before it appends.
 */
#include <array>
#include <utility>

#include "loader/data/Forma.h"

namespace zemtab {

namespace {

// Ordered by kind with no gaps, since KindInfo reads entry kind - 1: kind 4 sits at index 3.
constexpr std::array<FormKind, 4> kKinds = {{
    {1, ".fs", true, "L <мм>", "V <литр>", 1},
    {2, ".fs1", true, "L <мм>", "V <м.куб>", 1},
    {3, ".fs2", true, "L <мм>", "V <литр>", 1},
    {4, ".f1", false, "L <мм*10>", "V <литр>", 10},
}};

}  // namespace

const FormKind* KindInfo(int kind) {
    if (kind < 1 || kind > static_cast<int>(kKinds.size())) return nullptr;
    return &kKinds[static_cast<std::size_t>(kind - 1)];
}

void FORMA::Clear() {
    title_.clear();
    levels_.Clear();
    volumes_.Clear();
    fitsByte_ = 0;
    converted_ = 0;
    cut_ = 0;
}

void FORMA::SetKind(int k) {
    kind_ = k;
    // A kind outside the table keeps the explicit level column and the litre captions.
    const FormKind* info = KindInfo(k);
    generated_ = info != nullptr && info->generatedLevels ? 1 : 0;
    levelCaption_ = info != nullptr ? info->levelCaption : "L <мм>";
    volumeCaption_ = info != nullptr ? info->volumeCaption : "V <литр>";
}

void FORMA::Init(int k) {
    Clear();
    SetKind(k);
    for (const char* cell : {"0", "1", "2"}) AppendRow(cell, cell);
}

bool FORMA::Equals(const FORMA& other) const {
    return kind_ == other.kind_ && title_ == other.title_ && levelCaption_ == other.levelCaption_ &&
           volumeCaption_ == other.volumeCaption_ && levels_ == other.levels_ &&
           volumes_ == other.volumes_;
}

void FORMA::AppendRow(std::string_view level, std::string_view volume) {
    if (generated_ != 0) {
        // The size is read before the append, so with two rows present the new one becomes "20";
        // the level passed in is dropped.
        levels_.Append(std::to_string(10 * levels_.size()));
    } else {
        levels_.Append(level);
    }
    volumes_.Append(volume);
}

void FORMA::InsertRow(int index, std::string_view level, std::string_view volume) {
    if (index < 0 || index > Rows()) return;
    levels_.Insert(static_cast<std::size_t>(index), level);
    volumes_.Insert(static_cast<std::size_t>(index), volume);
    // The rows from index on have moved down one, so a generated column is numbered again, which
    // also overwrites the level just inserted.
    Renumber();
}

bool FORMA::DeleteRow(int index) {
    // Three rows may become two, but a form of two refuses.
    if (Rows() < 3 || index < 0 || index >= Rows()) return false;
    levels_.Erase(static_cast<std::size_t>(index));
    volumes_.Erase(static_cast<std::size_t>(index));
    Renumber();
    return true;
}

void FORMA::Shrink() {
    levels_.Shrink();
    volumes_.Shrink();
}

void FORMA::Renumber() {
    if (generated_ == 0) return;
    // Built anew in one pass: setting the cells one by one would move the rest of the column at
    // every row whose number grows a digit.
    TFormList fresh;
    fresh.Reserve(levels_.size(), 0);
    for (std::size_t i = 0; i < levels_.size(); ++i) fresh.Append(std::to_string(10 * i));
    levels_ = std::move(fresh);
}

}  // namespace zemtab
