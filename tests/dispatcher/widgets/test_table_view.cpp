#include <gtest/gtest.h>

#include "ViewFixture.h"
#include "dispatcher/widgets/TableView.h"
#include "tui/Dialog.h"
#include "tui/StaticText.h"

namespace kordo {
namespace {

TEST(TextMeasure, LinesAndCentringMarks) {
    EXPECT_EQ(MeasureText("").height, 0);
    EXPECT_EQ(MeasureText("Канал").width, 5);
    const TextMeasure two = MeasureText("\x03Уровень\n\x03мм");
    EXPECT_EQ(two.width, 7);
    EXPECT_EQ(two.height, 2);
}

TEST(TableLayout, UnframedCornerThreeRowsOneColumn) {
    TTableView t({2, 1});
    t.flags &= ~TTableView::tfFramed;
    t.setCorner("Кан", 0);
    t.addColumn("Значение", 6);
    t.addRow("1", 1);
    t.addRow("Длинная", 1);  // wider than the corner: column 0 follows it
    t.addRow("3", 2);
    EXPECT_EQ(t.headingHeight, 1);
    EXPECT_EQ(t.columns.valueAt(0), 7);
    EXPECT_EQ(t.cellRect(0, 0), tui::TRect(9, 2, 17, 3));
    EXPECT_EQ(t.cellRect(0, 2), tui::TRect(9, 4, 17, 6));
    EXPECT_EQ(t.cellRect(5, 9), t.cellRect(0, 2));  // clamped to the last column and row
    EXPECT_EQ(t.totalBounds(), tui::TRect(2, 1, 17, 6));
    EXPECT_EQ(t.rowHeadingRect(1), tui::TRect(2, 3, 9, 4));
}

TEST(TableLayout, TwoLineHeadingRaisesTheHeadingHeight) {
    TTableView t({0, 0});
    t.addColumn("A", 3);
    EXPECT_EQ(t.headingHeight, 1);
    t.addColumn("Уровень\nмм", 3);
    EXPECT_EQ(t.headingHeight, 2);
    EXPECT_EQ(t.columns.valueAt(2), 7);
    EXPECT_EQ(t.flags, TTableView::tfFramed | TTableView::tfColumnHeadings);
}

TEST(TableLayout, FramedWithoutRowHeadings) {
    // Without row headings column 0 takes no place; each column after the first has a separator.
    TTableView t({0, 0});
    t.addColumn("AB", 2);
    t.addColumn("C", 3);
    EXPECT_EQ(t.columnHeadingRect(1), tui::TRect(1, 1, 3, 2));
    EXPECT_EQ(t.columnHeadingRect(2), tui::TRect(4, 1, 7, 2));
    EXPECT_EQ(t.totalBounds(), tui::TRect(0, 0, 8, 4));  // no rows: the frame under the separator
}

class TableDrawing : public test::ViewFixture {};

TEST_F(TableDrawing, FrameSeparatorsAndHeadings) {
    auto* dialog = new tui::TDialog(tui::TRect(0, 0, 40, 12), "T");
    auto* t = new TTableView({2, 2});
    t->setCorner("K", 2);
    t->addColumn("AB", 3);
    t->addColumn("CD", 2);
    t->addRow("r1", 1);
    t->addRow("r2", 1);
    t->insertInto(dialog);
    app->deskTop->insert(dialog);
    dialog->drawView();

    // Columns: frame, K (2), separator, AB (3), separator, CD (2), frame: 11 columns; rows: frame,
    // heading, separator, r1, r2, frame.
    ASSERT_EQ(t->getBounds(), tui::TRect(2, 2, 13, 8));
    const tui::TPoint g = t->makeGlobal({0, 0});
    auto row = [&](int y) { return test::ViewFixture::screenText(g.y + y, g.x, 11); };
    EXPECT_EQ(row(0), "┌──┬───┬──┐");
    EXPECT_EQ(row(1), "│K │AB │CD│");
    EXPECT_EQ(row(2), "├──┼───┼──┤");
    EXPECT_EQ(row(3), "│r1│   │  │");
    EXPECT_EQ(row(4), "│r2│   │  │");
    EXPECT_EQ(row(5), "└──┴───┴──┘");
    EXPECT_EQ(t->cellRect(1, 1), tui::TRect(10, 6, 12, 7));

    // Heading texts are static texts placed on the headings.
    int texts = 0;
    for (tui::TView* v : dialog->subViews()) {
        if (dynamic_cast<tui::TStaticText*>(v) != nullptr) ++texts;
    }
    EXPECT_EQ(texts, 5);  // corner, two column headings, two row headings
}

}  // namespace
}  // namespace kordo
