#include "dispatcher/widgets/TableView.h"

#include <algorithm>
#include <string>

#include "tui/DrawBuffer.h"
#include "tui/Group.h"
#include "tui/StaticText.h"
#include "tui/Text.h"

namespace kordo {

// An empty text measures 0 by 0, but an empty line within a text counts: "ab\ncde" gives width 3
// and height 2, and "ab\n" gives width 2 and height 2.
TextMeasure MeasureText(std::string_view text) {
    if (text.empty()) return {0, 0};
    TextMeasure m{0, 0};
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end - start);
        // Character 3 is the static text's centring mark and takes no column.
        const auto marks = static_cast<int>(std::count(line.begin(), line.end(), '\3'));
        m.width = std::max(m.width, tui::strwidth(line) - marks);
        ++m.height;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return m;
}

TTableView::TTableView(tui::TPoint anOrigin)
    : tui::TView(tui::TRect(0, 0, 0, 0)), origin(anOrigin) {
    // Column 0 must exist from the start: setCorner and addRow write to it, and the first
    // addColumn has to get index 1.
    columns.add(0, "");
}

void TTableView::setCorner(std::string_view text, int minWidth) {
    const TextMeasure m = MeasureText(text);
    columns.setTextAt(0, text);
    // Replaces the width where addRow only widens it, so a corner set after the rows drops the
    // room their headings asked for.
    columns.setValueAt(0, std::max(m.width, minWidth));
    headingHeight = static_cast<std::uint16_t>(std::max<int>(headingHeight, m.height));
    flags |= tfColumnHeadings | tfRowHeadings;
}

void TTableView::addColumn(std::string_view text, int minWidth) {
    const TextMeasure m = MeasureText(text);
    columns.add(std::max(m.width, minWidth), text);
    headingHeight = static_cast<std::uint16_t>(std::max<int>(headingHeight, m.height));
    flags |= tfColumnHeadings;
}

void TTableView::addRow(std::string_view text, int minHeight) {
    const TextMeasure m = MeasureText(text);
    rows.add(std::max(minHeight, m.height), text);
    if (columns.valueAt(0) < m.width) columns.setValueAt(0, m.width);
    flags |= tfRowHeadings;
}

int TTableView::columnLeft(int k) const {
    const int k0 = firstColumn();
    int x = origin.x;
    for (int i = k0; i < k; ++i) x += columns.valueAt(i);
    // One place goes to the left border and one to each separator passed: with origin.x 2, row
    // headings and widths 6, 10 and 8, column 2 starts at 2 + 6 + 10 + 3 = 21.
    if (framed()) x += k - k0 + 1;
    return x;
}

int TTableView::rowTop(int j) const {
    const bool headed = (flags & tfColumnHeadings) != 0;
    int y = origin.y + (headed ? headingHeight : 0);
    for (int i = 0; i < j; ++i) y += rows.valueAt(i);
    if (framed()) y += headingLine() ? 2 : 1;
    return y;
}

tui::TRect TTableView::columnHeadingRect(int k) const {
    const int x = columnLeft(k);
    const int y = origin.y + (framed() ? 1 : 0);
    return tui::TRect(x, y, x + columns.valueAt(k), y + headingHeight);
}

tui::TRect TTableView::rowHeadingRect(int j) const {
    const int x = origin.x + (framed() ? 1 : 0);
    const int y = rowTop(j);
    return tui::TRect(x, y, x + columns.valueAt(0), y + rows.valueAt(j));
}

tui::TRect TTableView::cellRect(int c, int j) const {
    // Data column c is table column c + 1, so c = -1 yields the row headings' column.
    const int k = std::clamp(c + 1, 0, columns.count() - 1);
    const int x = columnLeft(k);
    // Without rows the upper bound below would be -1, which std::clamp does not allow, so the
    // result is a rectangle of height 0 where row 0 would begin.
    if (rows.empty()) {
        const int y = rowTop(0);
        return tui::TRect(x, y, x + columns.valueAt(k), y);
    }
    const int r = std::clamp(j, 0, rows.count() - 1);
    const int y = rowTop(r);
    return tui::TRect(x, y, x + columns.valueAt(k), y + rows.valueAt(r));
}

tui::TRect TTableView::totalBounds() const {
    const int last = columns.count() - 1;
    const int right = columnLeft(last) + columns.valueAt(last);
    const int bottom =
        rows.empty() ? rowTop(0) : rowTop(rows.count() - 1) + rows.valueAt(rows.count() - 1);
    const int frame = framed() ? 1 : 0;
    return tui::TRect(origin.x, origin.y, right + frame, bottom + frame);
}

void TTableView::insertInto(tui::TGroup* group) {
    setBounds(totalBounds());
    group->insert(this);
    const bool columnHeads = (flags & tfColumnHeadings) != 0;
    const bool rowHeads = (flags & tfRowHeadings) != 0;
    if (columnHeads && rowHeads) {
        group->insert(new tui::TStaticText(columnHeadingRect(0), columns.textAt(0)));
    }
    if (columnHeads) {
        for (int k = 1; k < columns.count(); ++k) {
            group->insert(new tui::TStaticText(columnHeadingRect(k), columns.textAt(k)));
        }
    }
    if (rowHeads) {
        for (int j = 0; j < rows.count(); ++j) {
            group->insert(new tui::TStaticText(rowHeadingRect(j), rows.textAt(j)));
        }
    }
}

void TTableView::draw() {
    const auto color = getColor(1);
    tui::TDrawBuffer b;
    const int w = size.x;
    const int h = size.y;
    if (!framed()) {
        b.moveChar(0, ' ', color, w);
        writeLine(0, 0, w, h, b);
        return;
    }
    // Local columns of the vertical separators: one before each column but the first.
    std::vector<int> separators;
    for (int k = firstColumn() + 1; k < columns.count(); ++k) {
        separators.push_back(columnLeft(k) - 1 - origin.x);
    }
    const int line = headingLine() ? headingHeight + 1 : -1;
    for (int y = 0; y < h; ++y) {
        const bool top = y == 0;
        const bool bottom = y == h - 1;
        const bool across = top || bottom || y == line;
        b.moveChar(0, across ? u'─' : u' ', color, w);
        b.moveChar(0, top ? u'┌' : bottom ? u'└' : y == line ? u'├' : u'│', color, 1);
        b.moveChar(w - 1, top ? u'┐' : bottom ? u'┘' : y == line ? u'┤' : u'│', color, 1);
        for (const int x : separators) {
            if (x <= 0 || x >= w - 1) continue;
            b.moveChar(x, top ? u'┬' : bottom ? u'┴' : y == line ? u'┼' : u'│', color, 1);
        }
        writeLine(0, y, w, 1, b);
    }
}

tui::TPalette& TTableView::getPalette() const {
    static tui::TPalette palette("\x06", 1);
    return palette;
}

}  // namespace kordo
