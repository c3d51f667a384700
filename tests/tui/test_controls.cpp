// Input lines, list viewers, scroll bars, buttons, static texts and labels.
#include <string>
#include <vector>

#include "tests/tui/AppFixture.h"

using namespace tui;
using kit::test::AppFixture;

namespace {
constexpr ushort cmSave = 101;
}

namespace {

class ControlTest : public AppFixture {
protected:
    // A dialog on the desktop (at screen column 5, row 3) that records the broadcasts it gets.
    struct Host : TDialog {
        // A control at (2, 2) in this dialog lies at screen column 5 + 2 = 7 and row 1 + 2 + 2 =
        // 5, as the desktop starts one row down. Several tests below take their x and y from this.
        Host() : TDialog(TRect(5, 2, 75, 22), "host") {}
        void handleEvent(TEvent& e) override {
            // Noted before TDialog handles it, so a broadcast that the dialog or one of its views
            // clears is still on record.
            if (e.what == evBroadcast) broadcasts.push_back(e.message.command);
            TDialog::handleEvent(e);
        }
        std::vector<ushort> broadcasts;
    };
    Host* host() {
        if (host_ == nullptr) {
            host_ = new Host;
            TProgram::deskTop->insert(host_);
            host_->select();
        }
        return host_;
    }
    // Inserts v and makes it the current view, so the control added last has the focus. A test
    // that adds several selects the one it wants afterwards.
    template <typename V>
    V* add(V* v) {
        host()->insert(v);
        v->select();
        return v;
    }
    // Goes through the owner instead of calling v directly, so the dialog can offer the key to its
    // other views, as hot keys and default buttons need. v serves just to find that owner and must
    // hold the focus to get plain keys.
    void send(TView* v, TEvent e) { v->owner->handleEvent(e); }
    void type(TView* v, const std::string& s) {
        // Characters below 0x80 get their key code too; others, such as Ж, arrive with key code 0
        // and the character alone.
        for (char32_t c : utf8Decode(s))
            send(v, TEvent::key(c < 0x80 ? keyCodeOf(static_cast<char>(c)) : 0, c));
    }
    Host* host_ = nullptr;
};

}  // namespace

// The limit of 4 counts characters, not bytes: 75Ж5 is five bytes long and still fits. Left moves
// the cursor from 4 to 3, so Backspace removes the Ж and leaves the cursor at 2.
TEST_F(ControlTest, InputLineReplacesTheSelectionAndKeepsItsLimit) {
    auto* line = add(new TInputLine(TRect(2, 2, 12, 3), 4));
    line->setData(const_cast<char*>("50.00"));
    EXPECT_EQ(line->data, "50.0");  // cut to the maximum length
    line->selectAll(true);
    type(line, "7");
    EXPECT_EQ(line->data, "7");
    type(line, "5Ж5");
    EXPECT_EQ(line->data, "75Ж5");
    type(line, "9");
    EXPECT_EQ(line->data, "75Ж5");  // full
    send(line, TEvent::key(kbLeft));
    send(line, TEvent::key(kbBack));
    EXPECT_EQ(line->data, "755");
    EXPECT_EQ(line->curPos, 2);
    send(line, TEvent::key(kbHome));
    send(line, TEvent::key(kbDel));
    EXPECT_EQ(line->data, "55");
    send(line, TEvent::key(kbEnd));
    EXPECT_EQ(line->curPos, 2);
    // Keys the line does not edit go on to the dialog.
    TEvent enter = TEvent::key(kbEnter);
    line->handleEvent(enter);
    EXPECT_EQ(enter.what, evKeyDown);
    TEvent alt = TEvent::key(kbAltK);
    line->handleEvent(alt);
    EXPECT_EQ(alt.what, evKeyDown);
}

TEST_F(ControlTest, InputLineShowsTextSelectionArrowsAndCursor) {
    auto* line = add(new TInputLine(TRect(2, 2, 8, 3), 20));
    // Screen position of the line: dialog at desktop (5, 2), screen row 3.
    const int x = 7, y = 5;
    line->setText("абвгдежз");
    line->selectAll(true);
    // A text longer than the line shows its start, the cursor on it.
    EXPECT_EQ(text(x, y, 6), " абвг►");
    EXPECT_EQ(attr(x + 1, y), 0x2F);  // selected text
    EXPECT_EQ(line->cursor, (TPoint{1, 0}));
    send(line, TEvent::key(kbEnd));
    EXPECT_EQ(text(x, y, 6), "◄дежз ");
    EXPECT_EQ(attr(x + 1, y), 0x1F);
    send(line, TEvent::key(kbHome));
    EXPECT_EQ(text(x, y, 6), " абвг►");
    EXPECT_EQ(line->cursor, (TPoint{1, 0}));
    TEvent none;
    app->getEvent(none);  // the program shows the focused line's cursor
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cursor(), (TPoint{x + 1, y}));
}

// A text longer than the line, selected whole and then typed over: it shows from its start, and
// what was typed shows from the line's start, never behind the left arrow.
TEST_F(ControlTest, TypingOverAScrolledTextShowsWhatWasTyped) {
    auto* line = add(new TInputLine(TRect(2, 2, 8, 3), 20));
    const int x = 7, y = 5;
    line->setText("65535.000000");
    line->selectAll(true);
    EXPECT_EQ(text(x, y, 6), " 6553►");
    // A text that fits with the cursor after it keeps the cursor at its end.
    line->setText("6553");
    line->selectAll(true);
    EXPECT_EQ(text(x, y, 6), " 6553 ");
    EXPECT_EQ(line->cursor, (TPoint{5, 0}));
    line->setText("65535.000000");
    line->selectAll(true);
    send(line, TEvent::key(kbEnd));
    EXPECT_EQ(text(x, y, 6), "◄0000 ");
    line->selectAll(true);
    type(line, "7");
    EXPECT_EQ(text(x, y, 6), " 7    ");
    EXPECT_EQ(line->cursor, (TPoint{2, 0}));
    type(line, "12345");
    EXPECT_EQ(text(x, y, 6), "◄2345 ");
    send(line, TEvent::key(kbBack));
    send(line, TEvent::key(kbBack));
    EXPECT_EQ(text(x, y, 6), " 7123 ");
}

// The 11 items fill the first column with items 0 to 9 and put item 10 at the top of the second.
// Right adds a column's 10 rows: from item 1 that would be 11, so the focus stops at 10.
TEST_F(ControlTest, ListBoxInTwoColumns) {
    // Items of 5 characters, two columns of 10 rows: width 2 × 5 + 3.
    auto* list = new TStringCollection;
    for (char c = 'A'; c <= 'K'; ++c) list->insertText((std::string("item") + c).c_str());
    auto* box = add(new TListBox(TRect(2, 2, 15, 12), 2, nullptr));
    box->newList(list);
    const int x = 7, y = 5;
    EXPECT_EQ(text(x, y, 13), " itemA│ itemK");
    EXPECT_EQ(text(x, y + 1, 13), " itemB│      ");
    EXPECT_EQ(attr(x, y), 0x2F);          // focused item
    EXPECT_EQ(attr(x, y + 1), 0x30);      // normal item
    EXPECT_EQ(attr(x + 6, y + 1), 0x31);  // divider
    send(box, TEvent::key(kbDown));
    EXPECT_EQ(box->focused, 1);
    send(box, TEvent::key(kbRight));
    EXPECT_EQ(box->focused, 10);  // capped at the last item
    send(box, TEvent::key(kbUp));
    EXPECT_EQ(box->focused, 9);
    send(box, TEvent::key(kbCtrlPgUp));
    EXPECT_EQ(box->focused, 0);
    // A double click reports the item as chosen.
    terminal.pushMouse(evMouseUp, x + 8, y, 0);
    // The press goes straight to the box while the release is already queued, so a handler that
    // follows the mouse until the button is up finds the event that ends it.
    TEvent click;
    click.what = evMouseDown;
    click.mouse.where = {x + 8, y};
    click.mouse.buttons = mbLeftButton;
    click.mouse.eventFlags = meDoubleClick;
    click.mouse.controlKeyState = 0;
    box->handleEvent(click);
    EXPECT_EQ(box->focused, 10);
    EXPECT_EQ(host()->broadcasts.back(), cmListItemSelected);
    TListBoxRec r{};
    box->getData(&r);
    EXPECT_EQ(r.items, list);
    EXPECT_EQ(r.selection, 10);
}

// The box shows 5 rows, so PgDn moves the focus from 0 to 5. Setting the bar to 20 works the other
// way round: the box focuses item 20 and scrolls it into the last row, which makes 20 - 5 + 1 = 16
// the top item.
TEST_F(ControlTest, ListViewerFollowsItsScrollBar) {
    auto* bar = add(new TScrollBar(TRect(20, 2, 21, 7)));
    auto* list = new TStringCollection;
    for (int i = 0; i < 30; ++i) list->insertText(std::to_string(i).c_str());
    auto* box = add(new TListBox(TRect(2, 2, 20, 7), 1, bar));
    box->newList(list);
    EXPECT_EQ(bar->maxVal, 29);
    send(box, TEvent::key(kbPgDn));
    EXPECT_EQ(box->focused, 5);
    EXPECT_EQ(bar->value, 5);
    bar->setValue(20);
    EXPECT_EQ(box->focused, 20);
    EXPECT_EQ(box->topItem, 16);
    EXPECT_EQ(text(25, 5, 1), "▲");
    EXPECT_EQ(text(25, 9, 1), "▼");
    bar->setValue(99);
    EXPECT_EQ(bar->value, 29);  // held within the range
    EXPECT_EQ(text(25, 8, 1), "■");
}

TEST_F(ControlTest, EmptyListShowsEmpty) {
    auto* box = add(new TListBox(TRect(2, 2, 20, 5), 1, nullptr));
    box->newList(new TStringCollection);
    EXPECT_EQ(text(7, 5, 8), " <empty>");
    send(box, TEvent::key(kbDown));
    EXPECT_EQ(box->focused, 0);
}

TEST_F(ControlTest, ButtonsPressOnHotKeysSpaceAndAsDefault) {
    auto* line = add(new TInputLine(TRect(2, 2, 12, 3), 10));
    auto* ok = new TButton(TRect(2, 4, 12, 6), "O~K~", cmOK, bfDefault);
    auto* other = new TButton(TRect(14, 4, 26, 6), "~П~уск", cmYes, bfNormal);
    host()->insert(ok);
    host()->insert(other);
    line->select();
    const int x = 7, y = 7;
    EXPECT_EQ(text(x, y, 10), "    OK   ▄");
    EXPECT_EQ(attr(x + 1, y), 0x2B);  // default button
    EXPECT_EQ(attr(x + 5, y), 0x2E);  // its hot letter
    EXPECT_EQ(text(x, y + 1, 10), "  ▀▀▀▀▀▀▀▀");
    struct {
        TEvent key;
        ushort command;
    } cases[] = {
        {TEvent::key(kbAltK), cmOK},
        {TEvent::key(0, U'п', kbAltShift), cmYes},
        {TEvent::key(kbEnter), cmOK},
    };
    // The input line has the focus in each case but does not use these keys, so the dialog passes
    // them on to the buttons. A pressed button puts its command in the event queue, from which
    // getEvent takes it.
    for (auto& c : cases) {
        send(line, c.key);
        TEvent e;
        app->getEvent(e);
        if (e.what == evBroadcast) host()->handleEvent(e), app->getEvent(e);  // Enter: cmDefault
        EXPECT_EQ(e.what, evCommand);
        EXPECT_EQ(e.message.command, c.command);
    }
    // A letter alone presses a button only when no focused view takes it.
    type(line, "k");
    EXPECT_EQ(line->data, "k");
    other->select();
    send(other, TEvent::key(keyCodeOf('k'), U'k'));
    TEvent e;
    app->getEvent(e);
    EXPECT_EQ(e.message.command, cmOK);
    EXPECT_EQ(e.message.infoPtr, ok);
    // A focused button presses on Space and becomes the default meanwhile.
    EXPECT_FALSE(ok->amDefault);
    send(other, TEvent::key(kbSpace));
    app->getEvent(e);
    EXPECT_EQ(e.message.command, cmYes);
}

TEST_F(ControlTest, ButtonsOfDisabledCommandsStayUp) {
    TView::disableCommand(cmSave);
    auto* b = add(new TButton(TRect(2, 4, 12, 6), "~S~ave", cmSave, bfNormal));
    EXPECT_TRUE(b->getState(sfDisabled));
    EXPECT_EQ(attr(9, 7), 0x78);
    send(b, TEvent::key(kbAltS));
    TEvent e;
    app->getEvent(e);
    EXPECT_NE(e.what, evCommand);
    TView::enableCommand(cmSave);
    app->idle();  // broadcasts the changed command set
    EXPECT_FALSE(b->getState(sfDisabled));
}

TEST_F(ControlTest, StaticTextBreaksAtWordsLineFeedsAndCentres) {
    add(new TStaticText(TRect(2, 2, 12, 6), "Команда   Ответ     Статус    Прд/прм   "));
    const int x = 7, y = 5;
    const char* rows[] = {"Команда   ", "Ответ     ", "Статус    ", "Прд/прм   "};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(text(x, y + i, 10), rows[i]) << i;
    EXPECT_EQ(attr(x, y), 0x70);

    // The leading \x03 centres the text: ab gets (10 - 2) / 2 = 4 blanks before it. It stands in a
    // literal of its own because \x would otherwise take the hex digits a and b into the escape.
    // The 14-letter word is longer than a row and is cut after 10 letters.
    add(new TStaticText(TRect(20, 2, 30, 6),
                        "\x03"
                        "ab\nслишкомдлинное слово"));
    const char* rows2[] = {"    ab    ", "слишкомдли", "нное слово", "          "};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(text(x + 18, y + i, 10), rows2[i]) << i;
}

TEST_F(ControlTest, LabelsFocusTheirViewAndLightUp) {
    auto* a = add(new TInputLine(TRect(10, 2, 20, 3), 5));
    auto* b = add(new TInputLine(TRect(10, 4, 20, 5), 5));
    auto* label = new TLabel(TRect(2, 4, 9, 5), "~Н~омер", b);
    host()->insert(label);
    // b was selected when it was added, so the focus has to leave it for the label to start unlit.
    a->select();
    EXPECT_FALSE(label->light);
    send(a, TEvent::key(0, U'н', kbAltShift));
    EXPECT_TRUE(b->getState(sfFocused));
    EXPECT_TRUE(label->light);
    EXPECT_EQ(attr(9, 7), 0x7F);  // highlighted label text
    EXPECT_EQ(attr(8, 7), 0x7E);  // and its hot letter
}

TEST_F(ControlTest, StandardScrollBarsLieOnTheFrame) {
    // The dialog is 70 × 20, so its right border is column 69 and its bottom border row 19; both
    // bars leave the corners free.
    TScrollBar* v = host()->standardScrollBar(sbVertical | sbHandleKeyboard);
    TScrollBar* h = host()->standardScrollBar(sbHorizontal);
    EXPECT_EQ(v->getBounds(), TRect(69, 1, 70, 19));
    EXPECT_EQ(h->getBounds(), TRect(2, 19, 68, 20));
    EXPECT_TRUE(v->options & ofPostProcess);  // it takes the keys nobody else took
    EXPECT_FALSE(h->options & ofPostProcess);
    // With a page step of 5, the PgDn sent to the dialog takes the value from 0 to 5.
    v->setParams(0, 0, 10, 5, 1);
    TEvent pgDn = TEvent::key(kbPgDn);
    host()->handleEvent(pgDn);
    EXPECT_EQ(v->value, 5);
    EXPECT_EQ(host()->broadcasts.back(), cmScrollBarChanged);
}
