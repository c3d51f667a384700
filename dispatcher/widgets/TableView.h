// The layout of a table of cells under column and row headings, with its frame and separators.
#pragma once

#include <cstdint>
#include <string_view>

#include "dispatcher/widgets/HCollection.h"
#include "tui/View.h"

namespace tui {
class TGroup;
}

namespace kordo {

// The measure of a heading: lines apart by line feeds; the toolkit's centring mark (code 3)
// takes no column.
struct TextMeasure {
    int width;
    int height;
};
TextMeasure MeasureText(std::string_view text);

class TTableView : public tui::TView {
public:
    // tfNoHeadingLine: no line between the column headings and the rows, where room is short.
    enum : std::uint16_t {
        tfFramed = 1,
        tfColumnHeadings = 8,
        tfRowHeadings = 16,
        tfNoHeadingLine = 32
    };

    explicit TTableView(tui::TPoint origin);

    void setCorner(std::string_view text, int minWidth);
    void addColumn(std::string_view text, int minWidth);
    void addRow(std::string_view text, int minHeight);

    // The cell of data column c (0 is the first after the row headings) and row j; both are
    // clamped to the last column and row.
    tui::TRect cellRect(int c, int j) const;
    // The heading places of table column k (0 the row headings' column) and of row j.
    tui::TRect columnHeadingRect(int k) const;
    tui::TRect rowHeadingRect(int j) const;
    // From the origin to the bottom-right corner of the last cell, and the frame.
    tui::TRect totalBounds() const;
    // Moves the view to its total bounds, inserts it and the heading texts into the group.
    void insertInto(tui::TGroup* group);

    void draw() override;
    tui::TPalette& getPalette() const override;

    tui::TPoint origin;
    THCollection columns;  // widths and headings; column 0 holds the corner heading
    THCollection rows;     // heights and headings
    std::uint16_t headingHeight = 0;
    std::uint16_t flags = tfFramed;

private:
    bool framed() const { return (flags & tfFramed) != 0; }
    bool headingLine() const {
        return framed() && (flags & tfColumnHeadings) != 0 && (flags & tfNoHeadingLine) == 0;
    }
    int firstColumn() const { return (flags & tfRowHeadings) != 0 ? 0 : 1; }
    int columnLeft(int k) const;
    int rowTop(int j) const;
};

}  // namespace kordo
