// The form: a calibration table as a person reads and edits it, two columns of text (levels and
// volumes) under a title, of one of four kinds.
//
// Titles are kept as the bytes of the form file (code page 1251); the windows and zemtab-cli decode
// them for display (Text1251.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "loader/data/FormList.h"

namespace zemtab {

// Forms in a set, tables in a group, measuring channels of the unit.
constexpr int kMaxForms = 16;
// The most points a table of the unit can have: its directory counts them in 16 bits. A form of a
// generated-level kind has one point per row; a kind-4 form one per 10 mm up to its highest level,
// and one beyond.
constexpr std::int64_t kMaxTablePoints = 65535;

// What a form kind fixes: its file extension, whether the level column is generated (row i holds
// 10·i mm), the column captions and the level column's units in a millimetre (10 where levels
// are tenths of a millimetre). Kinds are 1 to 4; KindInfo returns nullptr for any other.
struct FormKind {
    int kind;
    const char* extension;
    bool generatedLevels;
    const char* levelCaption;
    const char* volumeCaption;
    int levelUnitsPerMm;
};
const FormKind* KindInfo(int kind);

class FORMA {
public:
    FORMA() = default;

    // Title empty, both columns empty, byte-fit, converted and cut flags 0; kind, captions and the
    // generated-level flag stay.
    void Clear();
    // Stores k and sets the captions and the generated-level flag from the kind table.
    void SetKind(int k);
    // Clear, set kind k, then three rows 0, 1, 2 (levels 0, 10, 20 for the generated kinds).
    void Init(int k);
    void Assign(const FORMA& other) { *this = other; }
    // Kind, title, captions and both columns; the three flags are not compared.
    bool Equals(const FORMA& other) const;

    void AppendRow(std::string_view level, std::string_view volume);
    // Inserts before row index (index == Rows() appends); out-of-range indexes do nothing.
    void InsertRow(int index, std::string_view level, std::string_view volume);
    // Only when the form has 3 or more rows and index is a row; returns whether a row went.
    bool DeleteRow(int index);

    int Rows() const { return static_cast<int>(levels_.size()); }
    // The cells as strings of their own; LevelColumn().Cell(i) reads one without a copy.
    std::string Level(int i) const { return levels_[static_cast<std::size_t>(i)]; }
    std::string Volume(int i) const { return volumes_[static_cast<std::size_t>(i)]; }
    void SetLevel(int i, std::string_view text) { levels_.Set(static_cast<std::size_t>(i), text); }
    void SetVolume(int i, std::string_view text) {
        volumes_.Set(static_cast<std::size_t>(i), text);
    }
    const TFormList& LevelColumn() const { return levels_; }
    const TFormList& VolumeColumn() const { return volumes_; }

    // Adds the rows found on one data line of a form file, by the form's kind. False when a
    // generated-level form would hold more rows than a table of any unit has points
    // (kMaxTablePoints): the row that would pass the limit and the rest of the line are left out,
    // and the form is marked as cut (Cut). A kind-4 level beyond every table is kept as it stands;
    // the conversion refuses it.
    bool ParseLine(std::string_view line);
    // Rows of the file were left out past kMaxTablePoints: the form does not convert, and is not
    // written back (the rows would be lost).
    bool Cut() const { return cut_ != 0; }
    void SetCut() { cut_ = 1; }
    // Gives back the room the columns grew into while a file was read.
    void Shrink();

    int Kind() const { return kind_; }
    bool Generated() const { return generated_ != 0; }
    bool FitsByte() const { return fitsByte_ != 0; }
    bool Converted() const { return converted_ != 0; }
    void SetFitsByte(bool on) { fitsByte_ = on ? 1 : 0; }
    void SetConverted(bool on) { converted_ = on ? 1 : 0; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    const std::string& LevelCaption() const { return levelCaption_; }
    const std::string& VolumeCaption() const { return volumeCaption_; }

private:
    void Renumber();

    std::int32_t kind_ = 1;
    TFormList levels_;
    TFormList volumes_;
    std::uint8_t generated_ = 1;
    std::uint8_t fitsByte_ = 0;
    std::uint8_t converted_ = 0;
    std::uint8_t cut_ = 0;
    std::string title_;
    std::string levelCaption_ = "L <мм>";
    std::string volumeCaption_ = "V <литр>";
};

}  // namespace zemtab
