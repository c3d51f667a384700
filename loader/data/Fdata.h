// Calibration tables in their two shapes: the form (FORMA, two columns of text as a person reads
// and edits them), the set of up to 16 forms (FDATA, form i for channel i), the numeric table the
// unit stores (PARTAB, signed 32-bit litres at every 10 mm of level from 0 mm) and the table group
// (GROUPTAB, up to 16 numeric tables with a channel map).
//
// Titles are kept as the bytes of the form file (code page 1251); the windows and zemtab-cli decode
// them for display (Text1251.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loader/data/Data.h"

namespace zemtab {

// Forms in a set, tables in a group, measuring channels of the unit.
constexpr int kMaxForms = 16;

// One column of a form: one text per row.
class TFormList : public std::vector<std::string> {
public:
    using std::vector<std::string>::vector;
};

// What a form kind fixes: its file extension, whether the level column is generated (row i holds
// 10·i mm) and the column captions. Kinds are 1 to 4; KindInfo returns nullptr for any other.
struct FormKind {
    int kind;
    const char* extension;
    bool generatedLevels;
    const char* levelCaption;
    const char* volumeCaption;
};
const FormKind* KindInfo(int kind);

class FORMA {
public:
    FORMA() = default;

    // Title empty, both columns empty, byte-fit and converted flags 0; kind, captions and the
    // generated-level flag stay.
    void Clear();
    // Stores k and sets the captions and the generated-level flag from the kind table.
    void SetKind(int k);
    // Clear, set kind k, then three rows 0, 1, 2 (levels 0, 10, 20 for the generated kinds).
    void Init(int k);
    void Assign(const FORMA& other) { *this = other; }
    // Kind, title, captions and both columns; the three flags are not compared.
    bool Equals(const FORMA& other) const;

    void AppendRow(const std::string& level, const std::string& volume);
    // Inserts before row index (index == Rows() appends); out-of-range indexes do nothing.
    void InsertRow(int index, const std::string& level, const std::string& volume);
    // Only when the form has 3 or more rows and index is a row; returns whether a row went.
    bool DeleteRow(int index);

    int Rows() const { return static_cast<int>(levels_.size()); }
    const std::string& Level(int i) const { return levels_[static_cast<std::size_t>(i)]; }
    const std::string& Volume(int i) const { return volumes_[static_cast<std::size_t>(i)]; }
    void SetLevel(int i, const std::string& text) { levels_[static_cast<std::size_t>(i)] = text; }
    void SetVolume(int i, const std::string& text) { volumes_[static_cast<std::size_t>(i)] = text; }
    const TFormList& LevelColumn() const { return levels_; }
    const TFormList& VolumeColumn() const { return volumes_; }

    // Adds the rows found on one data line of a form file, by the form's kind.
    void ParseLine(const std::string& line);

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
    void renumber();

    std::int32_t kind_ = 1;
    TFormList levels_;
    TFormList volumes_;
    std::uint8_t generated_ = 1;
    std::uint8_t fitsByte_ = 0;
    std::uint8_t converted_ = 0;
    std::string title_;
    std::string levelCaption_ = "L <мм>";
    std::string volumeCaption_ = "V <литр>";
};

// One numeric table: n signed 32-bit volumes in litres (little-endian in the buffer), value i at
// level 10·i mm.
class PARTAB : public DATA {
public:
    PARTAB() = default;
    explicit PARTAB(int n) { Resize(n); }

    // Reallocates for n points (negative counts as 0); the values read as 0 until set.
    void Resize(int n);
    void Clear();
    void Assign(const PARTAB& other) { *this = other; }
    bool Equals(const PARTAB& other) const { return n_ == other.n_ && DATA::Equals(other); }

    int Points() const { return n_; }
    std::int32_t Value(int i) const;
    void SetValue(int i, std::int32_t v);

private:
    std::int32_t n_ = 0;
};

class GROUPTAB {
public:
    GROUPTAB() = default;

    // All tables cleared, channel map all 0, count 0.
    void Clear();
    PARTAB& Table(int i) { return tables_[static_cast<std::size_t>(i)]; }
    const PARTAB& Table(int i) const { return tables_[static_cast<std::size_t>(i)]; }
    // Copies the table into slot Count() when there is room; a 17th table is ignored.
    void Append(const PARTAB& table);
    // Equal counts and tables 0..count-1 pairwise; the channel maps are not compared.
    bool Equals(const GROUPTAB& other) const;

    int Count() const { return count_; }
    // Sets the count directly (0 to 16), for producers that fill the slots themselves.
    void SetCount(int count);
    // Entry j: the 1-based number of the table serving channel j, 0 for none.
    std::int32_t Channel(int j) const { return map_[static_cast<std::size_t>(j)]; }
    void SetChannel(int j, std::int32_t table) { map_[static_cast<std::size_t>(j)] = table; }

private:
    PARTAB tables_[kMaxForms];
    std::int32_t map_[kMaxForms] = {};
    std::int32_t count_ = 0;
};

class FDATA {
public:
    FDATA() = default;

    // Count 0, all 16 forms cleared.
    void Clear();
    FORMA& Form(int i) { return forms_[static_cast<std::size_t>(i)]; }
    const FORMA& Form(int i) const { return forms_[static_cast<std::size_t>(i)]; }
    int Count() const { return count_; }
    // Assigns form i when i is below the count; otherwise nothing.
    void SetForm(int i, const FORMA& form);
    // Copies forms 0..other.count-1 and the count.
    void Assign(const FDATA& other);
    bool Equals(const FDATA& other) const;

    bool AppendForm();
    bool InsertForm(int i);
    bool DeleteForm(int i);
    // Opens form Count() as a form of kind k without rows, for readers of a file; nullptr when 16
    // forms are in use already.
    FORMA* OpenForm(int k);

    // Clears the set and makes form i a kind-1 form titled "t<i+1>" from table i of the group.
    void Rebuild(const GROUPTAB& group);

    // Form files (FormFile.h); Write changes the extension of path by the kind of form 0.
    bool Read(const std::string& path);
    bool Write(std::string& path) const;

    // Conversion (Convert.h): the group of this set's tables, and the check pass.
    bool ToGroup(GROUPTAB& group);
    void Check();

private:
    FORMA forms_[kMaxForms];
    std::int32_t count_ = 0;
};

}  // namespace zemtab
