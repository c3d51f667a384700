// The set of up to 16 forms (form i for channel i), read from and written to form files and
// converted into a table group.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "loader/data/Forma.h"
#include "loader/data/Grouptab.h"

namespace zemtab {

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

    // Form files (FormFile.h), and spreadsheet tables for Read (CsvTable.h); Write changes the
    // extension of path by the kind of form 0.
    bool Read(const std::string& path);
    // How the last Read took a spreadsheet table, one line per table (CsvReadingText); empty after
    // a form file. Clear empties it; Assign and Equals leave it out.
    const std::string& ReadingNote() const { return readingNote_; }
    void SetReadingNote(std::string note) { readingNote_ = std::move(note); }
    bool Write(std::string& path) const;

    // Conversion (Convert.h): the group of this set's tables, and the check pass.
    bool ToGroup(GROUPTAB& group);
    void Check();

private:
    FORMA forms_[kMaxForms];
    std::int32_t count_ = 0;
    std::string readingNote_;
};

}  // namespace zemtab
