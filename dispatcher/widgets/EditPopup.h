// The popup editor of a number field: an input line held within a range and a list button that
// shows the range.
#pragma once

#include <cstdint>

#include "dispatcher/widgets/Field.h"
#include "dispatcher/widgets/FieldDialog.h"
#include "dispatcher/widgets/HCollection.h"
#include "dispatcher/widgets/Mem.h"
#include "tui/InputLine.h"

namespace kordo {

// A frameless popup without a shadow over a field.
class TEditPopup : public TFieldDialog {
public:
    explicit TEditPopup(const tui::TRect& bounds);
};

// An input line that keeps a saved text: Ins brings it back, Enter or a double click accepts
// (cmFieldAccept). Every part of it shows in the dialog's input-line colour.
class TValueInputLine : public tui::TInputLine {
public:
    TValueInputLine(const tui::TRect& bounds, int maxLen);

    void handleEvent(tui::TEvent& event) override;
    tui::TPalette& getPalette() const override;
    // Puts the saved text back into the line.
    void restore();

    TStr saved;
};

// The number at the start of a text as the line reads it: blanks, a sign, digits with one decimal
// mark (a point, or the comma operators write) and an exponent; reading stops at the first
// character that cannot continue the number, and a text that does not begin with one reads as 0.
// ok is false for an empty text.
double ReadNumber(std::string_view text, bool* ok = nullptr);

// The characters a number line holds: far more than any number needs, so that a number typed or
// pasted with leading zeros is read whole.
constexpr int kNumberTextMax = 64;

// A value line that takes only numbers within its range: after every event it handles, a text
// that is empty or reads outside the range is replaced by the saved text, and so is a text that
// a character typed into the full line would have cut.
class TRealInputLine : public TValueInputLine {
public:
    TRealInputLine(const tui::TRect& bounds, int maxLen, double minimum, double maximum,
                   int decimals, FormatFlags set, FormatFlags clear);

    void handleEvent(tui::TEvent& event) override;
    // Runs the check, then gives the number read.
    double value();
    // True when the text reads within the range; otherwise the saved text is restored.
    bool check();

    double maximum;
    double minimum;
    std::uint16_t outOfRange = 0;
    std::int16_t decimals;
    FormatFlags setFlags;
    FormatFlags clearFlags;
};

// A one-cell button right of an input line that opens a list of values for it: a click, or Down
// while the line has the focus. With the apply flag a chosen item's text goes into the line.
class TListButton : public tui::TView {
public:
    TListButton(const tui::TRect& bounds, tui::TInputLine* line, const THCollection& list,
                bool apply, std::int32_t value);

    void draw() override;
    void handleEvent(tui::TEvent& event) override;
    tui::TPalette& getPalette() const override;

    tui::TInputLine* line;
    std::uint16_t apply;
    THCollection list;
    std::int32_t value;

private:
    void openList();
};

}  // namespace kordo
