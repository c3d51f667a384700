/*
 * Checks the input fields of a dialog and the popup list that a choice field opens. The field
 * tests put their fields into one dialog on the desktop, drive them by direct calls or by keys
 * sent to the dialog, and read the result from the field, the screen cells or the event queue.
 * Keys for a popup must be queued before the Enter that opens it, because that call returns only
 * when the popup has ended. The popup's shape and bounds are plain calculations, tested without an
 * application.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ViewFixture.h"
#include "dispatcher/widgets/EditPopup.h"
#include "dispatcher/widgets/Field.h"
#include "dispatcher/widgets/FieldDialog.h"
#include "dispatcher/widgets/ListPopup.h"
#include "dispatcher/widgets/Modal.h"

namespace kordo {
namespace {

// The values have gaps, so from the second item on a value differs from its position, and a mix-up
// of the two shows: position 1 holds 2, and position 3 holds 7.
const THCollection& fourModes() {
    static const THCollection list{{0, "Auto"}, {2, "B/W"}, {3, "Color"}, {7, "LapTop"}};
    return list;
}

// Items 0, 1, ... with the values 0, 10, ...
void fillNumbered(THCollection& list, int n) {
    for (int i = 0; i < n; ++i) list.addNumber(i * 10, i);
}

class Fields : public test::ViewFixture {
protected:
    // The base class goes first: it creates the application whose desktop takes the dialog.
    void SetUp() override {
        ViewFixture::SetUp();
        dialog = new TFieldDialog(tui::TRect(0, 0, 60, 20), "Fields");
        app->deskTop->insert(dialog);
    }
    template <typename F>
    F* place(F* field) {
        dialog->insert(field);
        return field;
    }
    // The commands that are waiting in the event queue.
    std::vector<tui::ushort> pendingCommands() {
        // Reading takes the events out of the queue, so a second call does not see them again. The
        // first event that is not a command ends the list and is lost too; ten reads are the
        // limit.
        std::vector<tui::ushort> out;
        tui::TEvent e;
        for (int i = 0; i < 10; ++i) {
            app->getEvent(e);
            if (e.what != tui::evCommand) break;
            out.push_back(e.message.command);
        }
        return out;
    }
    TFieldDialog* dialog = nullptr;
};

TEST_F(Fields, ChoiceFieldWithAMissingValueTakesTheFirstItem) {
    auto* f = place(new TChoiceField(tui::TRect(2, 2, 13, 3), fourModes(), 3));
    EXPECT_STREQ(f->text(), "Color");
    // 5 lies between the values 3 and 7, yet the field goes to the first item, not to a neighbour.
    f->setValue(5);
    EXPECT_EQ(f->value(), 0);
    EXPECT_STREQ(f->text(), "Auto");

    auto* hidden = place(new TChoiceField(tui::TRect(2, 4, 13, 5)));
    EXPECT_FALSE(hidden->getState(tui::sfVisible));
    EXPECT_EQ(hidden->value(), 0);
    hidden->setList(THCollection());  // an empty list is no list
    EXPECT_EQ(hidden->list(), nullptr);
    hidden->setList(fourModes());
    EXPECT_TRUE(hidden->getState(tui::sfVisible));
    EXPECT_STREQ(hidden->text(), "Auto");
}

TEST_F(Fields, ToggleWrapsFromItsLastItem) {
    auto* t = place(new TToggleField(tui::TRect(2, 2, 13, 3), NoYesList(), 1));
    EXPECT_STREQ(t->text(), "есть");
    t->action();
    EXPECT_EQ(t->value(), 0);
    t->action();
    EXPECT_EQ(t->value(), 1);
    auto* modes = place(new TToggleField(tui::TRect(2, 4, 13, 5), fourModes(), 7));
    modes->action();
    EXPECT_STREQ(modes->text(), "Auto");
    modes->setValue(42);  // missing: the first item, the next step goes to the second
    modes->action();
    EXPECT_EQ(modes->value(), 2);
}

TEST_F(Fields, FieldDrawsInTheDialogsListColours) {
    auto* f = place(new TField(tui::TRect(2, 2, 12, 3), "Colors...", 2));
    auto* other = place(new TField(tui::TRect(2, 3, 12, 4), "Shadow...", 3));
    // Selecting the first field makes the two differ: it is expected in colour 27, the other, one
    // row below, in colour 26.
    f->select();
    dialog->drawView();
    const tui::TPoint g = f->makeGlobal({0, 0});
    EXPECT_EQ(screenText(g.y, g.x, 10), " Colors...");
    EXPECT_EQ(tui::TScreen::attrAt(g.x, g.y), f->getColor(27) & 0xFF);
    EXPECT_EQ(tui::TScreen::attrAt(g.x, g.y + 1), other->getColor(26) & 0xFF);
    // Were both colours equal, the two checks above could not tell a selected field from another.
    EXPECT_NE(f->getColor(27) & 0xFF, f->getColor(26) & 0xFF);
}

TEST_F(Fields, ChoicePopupPicksAnotherValue) {
    auto* f = place(new TChoiceField(tui::TRect(2, 2, 13, 3), fourModes(), 2, 1));
    // The popup starts on the current value 2, at position 1; Down moves to position 2, whose
    // value is 3.
    terminal.pushKey(tui::kbDown);
    terminal.pushKey(tui::kbEnter);
    f->select();
    key(dialog, tui::kbEnter);
    EXPECT_EQ(f->value(), 3);
    EXPECT_EQ(pendingCommands(), std::vector<tui::ushort>{cmFieldChanged});
}

TEST_F(Fields, EscInThePopupKeepsTheValueButStillReports) {
    auto* f = place(new TChoiceField(tui::TRect(2, 2, 13, 3), fourModes(), 2, 1));
    terminal.pushKey(tui::kbDown);
    // Down has already moved to the item with value 3 when Esc drops the choice, so cmFieldChanged
    // does not prove that the value differs.
    terminal.pushKey(tui::kbEsc);
    f->select();
    key(dialog, tui::kbEnter);
    EXPECT_EQ(f->value(), 2);
    EXPECT_EQ(pendingCommands(), std::vector<tui::ushort>{cmFieldChanged});
}

// A column holds ten rows at most. Eleven items need a second one, and the text width becomes 3 +
// 1 + 3 = 7; twenty fill both columns, and the twenty-first brings the scroll bar.
TEST(ListPopupShape, ColumnsRowsAndScrollBar) {
    struct Case {
        int n, w;
        ListPopupShape want;
    } cases[] = {
        {4, 6, {4, 6, 1, false}},   {10, 3, {10, 3, 1, false}}, {11, 3, {10, 7, 2, false}},
        {20, 3, {10, 7, 2, false}}, {21, 3, {10, 7, 2, true}},
    };
    for (const Case& c : cases) {
        const ListPopupShape s = ShapeListPopup(c.n, c.w);
        EXPECT_EQ(s.rows, c.want.rows) << c.n;
        EXPECT_EQ(s.textWidth, c.want.textWidth) << c.n;
        EXPECT_EQ(s.columns, c.want.columns) << c.n;
        EXPECT_EQ(s.scrollBar, c.want.scrollBar) << c.n;
    }
}

// In the last case the popup is 10 wide and 6 high and would start at 74, 20. It would reach 84
// and 26 on a desktop of 80 x 23, so it moves 4 left and 3 up, to 70, 17.
TEST(ListPopupBounds, StaysInsideTheDesktop) {
    const tui::TPoint desk{80, 23};
    const ListPopupShape four = ShapeListPopup(4, 6);
    // Under a wide field: the field's width, four rows, one more on every side.
    EXPECT_EQ(ListPopupBounds(tui::TRect(10, 5, 21, 6), four, desk), tui::TRect(9, 4, 22, 10));
    // A narrow field is widened to the text and the frame.
    EXPECT_EQ(ListPopupBounds(tui::TRect(10, 5, 13, 6), four, desk), tui::TRect(9, 4, 19, 10));
    // At the right and bottom edges the popup moves left and up by what sticks out.
    EXPECT_EQ(ListPopupBounds(tui::TRect(75, 21, 80, 22), four, desk), tui::TRect(70, 17, 80, 23));
}

TEST_F(Fields, PopupOfElevenAndTwentyOneItems) {
    THCollection eleventh;
    fillNumbered(eleventh, 11);
    auto* f = place(new TChoiceField(tui::TRect(2, 2, 13, 3), eleventh, 70, 1));
    // The popups here are built but not run, so no keys are queued. The value 70 belongs to item
    // 7, which must have the focus.
    TListPopup eleven(DesktopRect(f), *f->list(), 70);
    EXPECT_EQ(eleven.listBox->numCols, 2);
    EXPECT_EQ(eleven.listBox->size.y, 10);
    EXPECT_EQ(eleven.listBox->vScrollBar, nullptr);
    EXPECT_EQ(eleven.listBox->focused, 7);

    THCollection many;
    fillNumbered(many, 21);
    TListPopup more(DesktopRect(f), many, 12345);
    EXPECT_NE(more.listBox->vScrollBar, nullptr);
    EXPECT_EQ(more.listBox->focused, 0);  // no item has the value: the first
}

}  // namespace
}  // namespace kordo
