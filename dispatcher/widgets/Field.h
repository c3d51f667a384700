// One-line fields of kordo's windows: the operator changes them with a click or Enter, and a field
// with an id reports every action to its dialog (cmFieldChanged).
#pragma once

#include <cstdint>
#include <ios>
#include <memory>
#include <string_view>

#include "dispatcher/widgets/HCollection.h"
#include "dispatcher/widgets/Mem.h"
#include "tui/View.h"

namespace kordo {

// An action field: shows its text and reports the click.
class TField : public tui::TView {
public:
    // Without a text the field starts hidden and shows up as soon as a text is set.
    TField(const tui::TRect& bounds, const char* text, int id = -1);

    void setText(std::string_view text);
    const char* text() const { return text_.c_str(); }

    // What a click or Enter does; nothing here.
    virtual void action() {}

    void draw() override;
    void handleEvent(tui::TEvent& event) override;

    std::int16_t id;  // -1: reports nothing

protected:
    TStr text_;
};

// A field showing one value of a list; its action picks another in a popup list.
class TChoiceField : public TField {
public:
    TChoiceField(const tui::TRect& bounds, const THCollection& list, std::int32_t value,
                 int id = -1);
    // Hidden, without a list, value 0.
    explicit TChoiceField(const tui::TRect& bounds, int id = -1);

    // Keeps a copy of a list of at least one item; an empty one leaves no list and value 0.
    void setList(const THCollection& list);
    // Shows the item of the value; a value missing from the list selects the first item.
    virtual void setValue(std::int32_t value);
    virtual std::int32_t value() const { return value_; }
    const THCollection* list() const { return list_.get(); }

    void action() override;

protected:
    std::int32_t value_ = 0;
    std::unique_ptr<THCollection> list_;
};

// A choice field whose action steps to the next item, back to the first after the last.
class TToggleField : public TChoiceField {
public:
    using TChoiceField::TChoiceField;
    void action() override;
};

// Format flags as the standard output formatting takes them.
using FormatFlags = std::ios_base::fmtflags;

// A number field edited in a popup input line held within a range. The value is held as a
// double, so that a decimal typed with a few decimals is kept to far below its last digit.
class TRealField : public TField {
public:
    explicit TRealField(const tui::TRect& bounds);

    void setRange(std::int32_t minimum, std::int32_t maximum);
    void setFormat(int decimals, FormatFlags set, FormatFlags clear);
    virtual void setValue(double v);
    virtual double value() const { return value_; }

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    // The value as the field formats it, in width columns (0: no width).
    std::string format(double v, int width) const;

    void action() override;

private:
    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 2147483648.0;
    std::int16_t decimals_ = 2;
    FormatFlags set_{};
    FormatFlags clear_{};
};

// The standard output formatting of a number: the decimals as precision (when not 0), the flags to
// set and to clear (each when not 0), and the width. A negative zero is written as zero.
std::string FormatNumber(double v, int decimals, FormatFlags set, FormatFlags clear, int width);

}  // namespace kordo
