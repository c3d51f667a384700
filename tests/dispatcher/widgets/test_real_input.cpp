/*
 * Follows a number from typed text to a field's value: ReadNumber parses it, TRealInputLine guards
 * it during editing, and TRealField shows the value and opens the editor on action. A text outside
 * the range is replaced by the line's saved text, so a refused entry leaves the field's value as
 * it was. RealInput sends keys directly to a popup that holds a line; RealFields queues the keys
 * first, because action reads them while the editor runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ViewFixture.h"
#include "dispatcher/widgets/EditPopup.h"
#include "dispatcher/widgets/Field.h"
#include "dispatcher/widgets/FieldDialog.h"
#include "tui/Keys.h"

namespace kordo {
namespace {

TEST(ReadNumber, StopsWhereTheNumberEnds) {
    struct Case {
        const char* text;
        double value;
        // False only for the empty text here: abc and a lone sign read as 0 and still count as
        // read.
        bool ok;
    } cases[] = {
        {"50.00", 50, true}, {"  -1.5e2x", -150, true},
        {"abc", 0, true},    {"1e", 1, true},
        {"", 0, false},      {"+", 0, true},
        {"nan", 0, true},    {"inf", 0, true},
        {".5", 0.5, true},   {"5.", 5, true},
        {"7 5", 7, true},    {"1e400", HUGE_VAL, true},
    };
    for (const Case& c : cases) {
        // Starts as true, so the empty text proves that ReadNumber clears the flag itself.
        bool ok = true;
        EXPECT_EQ(ReadNumber(c.text, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

class RealInput : public test::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        popup = new TEditPopup(tui::TRect(10, 5, 21, 6));
        line = new TRealInputLine(tui::TRect(0, 0, 10, 1), 20, 0, 100, 2, std::ios::fixed, {});
        line->setText("50.00");
        // The text a refused entry falls back to. It equals the starting text, so 50.00 on the
        // line after typing means a refusal.
        line->saved.set("50.00");
        popup->insert(line);
        app->deskTop->insert(popup);
        line->select();
    }
    void type(char c) {
        tui::TEvent e = tui::TEvent::key(tui::keyCodeOf(c), static_cast<char32_t>(c));
        popup->handleEvent(e);
    }
    TEditPopup* popup = nullptr;
    TRealInputLine* line = nullptr;
};

TEST_F(RealInput, OutOfRangeTypingBringsBackTheSavedText) {
    line->selectAll(true);
    type('7');
    EXPECT_EQ(line->data, "7");
    type('5');
    EXPECT_EQ(line->data, "75");
    // 755 is above the maximum of 100, and the whole saved text returns; the line does not just
    // drop the last digit and keep 75.
    type('5');
    EXPECT_EQ(line->data, "50.00");
    EXPECT_DOUBLE_EQ(line->value(), 50);
}

TEST_F(RealInput, EmptyTextAndInsBringBackTheSavedText) {
    line->selectAll(true);
    key(popup, tui::kbDel);
    EXPECT_EQ(line->data, "50.00");
    line->selectAll(true);
    type('8');
    EXPECT_EQ(line->data, "8");
    // 8 is within the range, so it is Ins itself that restores the text here.
    key(popup, tui::kbIns);
    EXPECT_EQ(line->data, "50.00");
    EXPECT_FALSE(popup->getState(tui::sfShadow));
}

TEST_F(RealInput, NegativeBelowTheMinimumIsRefused) {
    line->selectAll(true);
    type('-');
    EXPECT_EQ(line->data, "-");  // reads as 0, within the range
    // Makes -1, below the minimum of 0, so the sign goes together with the digit.
    type('1');
    EXPECT_EQ(line->data, "50.00");
}

TEST_F(RealInput, ListButtonShowsTheRangeAndAppliesOnlyWhenAskedTo) {
    THCollection range;
    range.addNumber(0, 0);
    range.addNumber(100, 100);
    auto* button = new TListButton(tui::TRect(10, 0, 11, 1), line, range, false, 0);
    popup->insert(button);
    line->select();

    // Down in the line opens the list on the button's value; Down and Enter choose 100.
    terminal.pushKey(tui::kbDown);
    terminal.pushKey(tui::kbEnter);
    // Opens the list and returns once the two keys queued above have been used, so they must be in
    // the terminal before this call.
    key(popup, tui::kbDown);
    EXPECT_EQ(line->data, "50.00");  // the list only shows the range
    EXPECT_EQ(button->value, 0);

    button->apply = 1;
    terminal.pushKey(tui::kbDown);
    terminal.pushKey(tui::kbEnter);
    key(popup, tui::kbDown);
    // The item's text is taken as it stands: 100, without the line's two decimals.
    EXPECT_EQ(line->data, "100");
    EXPECT_EQ(button->value, 100);
    EXPECT_EQ(popup->current, line);
}

class RealFields : public test::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        dialog = new TFieldDialog(tui::TRect(0, 0, 60, 20), "Numbers");
        app->deskTop->insert(dialog);
        field = new TRealField(tui::TRect(5, 5, 15, 6));
        dialog->insert(field);
        field->setRange(0, 100);
        field->setFormat(2, std::ios::fixed, {});
        field->setValue(50);
        field->select();
    }
    // The closing key must be queued along with the text, since action runs the editor until Enter
    // or Esc ends it.
    void run(const std::string& keys, bool accept) {
        terminal.pushText(keys);
        terminal.pushKey(accept ? tui::kbEnter : tui::kbEsc);
        field->action();
    }
    TFieldDialog* dialog = nullptr;
    TRealField* field = nullptr;
};

TEST_F(RealFields, TextIsRightAlignedOneColumnBeforeTheEdge) {
    EXPECT_TRUE(field->getState(tui::sfVisible));
    // The field is ten columns wide and its text nine: four blanks and 50.00. On the screen one
    // more blank column stands before them.
    EXPECT_STREQ(field->text(), "    50.00");
    dialog->drawView();
    const tui::TPoint g = field->makeGlobal({0, 0});
    EXPECT_EQ(screenText(g.y, g.x, 10), "     50.00");

    TRealField plain(tui::TRect(0, 0, 8, 1));
    EXPECT_FALSE(plain.getState(tui::sfVisible));
    EXPECT_EQ(plain.id, -1);
    plain.setValue(3.14159);  // two significant digits in the general format
    EXPECT_STREQ(plain.text(), "    3.1");
}

TEST_F(RealFields, PopupEditorAcceptsWithinTheRange) {
    run("75", true);
    EXPECT_DOUBLE_EQ(field->value(), 75);
    EXPECT_STREQ(field->text(), "    75.00");
    run("755", true);
    EXPECT_DOUBLE_EQ(field->value(), 75);  // 755 brought back the saved 75.00
    // 12 fits the range, so only the closing Esc keeps the value at 75.
    run("12", false);
    EXPECT_DOUBLE_EQ(field->value(), 75);
}

TEST_F(RealFields, TheWholeTypedTextIsReadWithAPointOrAComma) {
    run("7,5", true);
    EXPECT_DOUBLE_EQ(field->value(), 7.5);
    EXPECT_STREQ(field->text(), "     7.50");
    // 32 characters, more than twice the field's width: read whole, not cut to 0.
    run("00000000000000000000000000000012", true);
    EXPECT_DOUBLE_EQ(field->value(), 12);
    // A text longer than a number line holds is refused like a number out of range: the saved
    // text comes back rather than a number cut short.
    run(std::string(kNumberTextMax, '0') + "9", true);
    // Read whole, the text would be a valid 9, and cut short a valid 0; 12 shows that its length
    // was refused.
    EXPECT_DOUBLE_EQ(field->value(), 12);
}

TEST_F(RealFields, TheDefaultMaximumDoesNotOverflowTheRangeList) {
    TRealField wide(tui::TRect(0, 0, 12, 1));
    dialog->insert(&wide);
    wide.setValue(1);
    terminal.pushKey(tui::kbEsc);
    wide.action();  // the range list holds 0 and 2147483647
    EXPECT_DOUBLE_EQ(wide.value(), 1);
    // The field lives on the stack, so it must leave the dialog before it is destroyed at the end
    // of the test.
    dialog->remove(&wide);
}

}  // namespace
}  // namespace kordo
