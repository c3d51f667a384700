// Views, groups, windows and palettes on the in-memory screen.
#include <cstring>

#include "tests/tui/AppFixture.h"
#include "tui/StaticText.h"

using namespace tui;
using kit::test::AppFixture;

namespace {

class ViewTest : public AppFixture {
protected:
    // A dialog inserted into the desktop and selected, as a window on the screen.
    TDialog* showDialog(const TRect& r, const char* title) {
        auto* d = new TDialog(r, title);
        TProgram::deskTop->insert(d);
        d->select();
        return d;
    }
};

}  // namespace

TEST_F(ViewTest, ColoursMapThroughEveryOwnerToTheApplicationPalette) {
    auto* d = new TDialog(TRect(0, 0, 30, 10), "D");
    auto* inDialog = new TStaticText(TRect(1, 1, 10, 2), "x");
    d->insert(inDialog);
    TProgram::deskTop->insert(d);
    auto* w = new TWindow(TRect(0, 0, 30, 10), "W", 1);
    auto* inWindow = new TStaticText(TRect(1, 1, 10, 2), "x");
    w->insert(inWindow);
    TProgram::deskTop->insert(w);
    // Static text entry 1 -> dialog entry 6 -> application entry 37; in a blue window entry 6 ->
    // window entry 6 -> application entry 13.
    EXPECT_EQ(inDialog->mapColor(1), 0x70);
    EXPECT_EQ(inWindow->mapColor(1), 0x1E);
    EXPECT_EQ(inDialog->getColor(0x0101), 0x7070);
    // An index beyond a palette gives the error colour.
    EXPECT_EQ(inDialog->mapColor(2), errorAttr);
}

TEST_F(ViewTest, ScreenModesChooseThePaletteAndTheShadow) {
    const struct {
        ushort mode;
        int palette;
        TPoint shadow;
        ushort screenMode;
    } cases[] = {
        {smBW80, apBlackWhite, {2, 1}, smBW80},
        {smMono, apMonochrome, {0, 0}, smMono},
        {smCO80, apColor, {2, 1}, smCO80},
        {0, apColor, {2, 1}, smCO80},     // "Auto" selects colour
        {0x13, apColor, {2, 1}, smCO80},  // a graphics mode as well
    };
    for (const auto& c : cases) {
        app->setScreenMode(c.mode);
        EXPECT_EQ(TProgram::appPalette, c.palette) << c.mode;
        EXPECT_EQ(TView::shadowSize, c.shadow) << c.mode;
        EXPECT_EQ(TScreen::screenMode, c.screenMode) << c.mode;
    }
    // The desktop background shows the colour of the palette chosen.
    app->setScreenMode(smMono);
    EXPECT_EQ(attr(0, 1), 0x70);
    app->setScreenMode(smCO80);
    EXPECT_EQ(attr(0, 1), 0x71);
}

TEST_F(ViewTest, FramesTitlesIconsAndShadows) {
    // Desktop row 0 is screen row 1.
    TDialog* d = showDialog(TRect(10, 4, 40, 12), "Тест");
    EXPECT_EQ(text(10, 5, 30), "╔═[■]═══════ Тест ═══════════╗");
    EXPECT_EQ(text(10, 6, 30), "║                            ║");
    EXPECT_EQ(text(10, 12, 30), "╚════════════════════════════╝");
    EXPECT_EQ(attr(11, 6), 0x7F);  // active frame colour fills the interior
    EXPECT_EQ(attr(13, 5), 0x7A);  // the close icon
    // The shadow: two columns on the right from the second row, one row below from column 2.
    for (int y = 6; y <= 13; ++y) {
        EXPECT_EQ(attr(40, y), shadowAttr) << y;
        EXPECT_EQ(attr(41, y), shadowAttr) << y;
        EXPECT_NE(attr(42, y), shadowAttr) << y;
    }
    EXPECT_NE(attr(40, 5), shadowAttr);
    EXPECT_EQ(attr(12, 13), shadowAttr);
    EXPECT_NE(attr(11, 13), shadowAttr);
    EXPECT_EQ(text(12, 13, 2), "░░");  // shadows keep the characters below

    // A second window over it makes the first one passive (single lines, no icon).
    TDialog* e = showDialog(TRect(30, 8, 60, 16), "B");
    EXPECT_EQ(text(10, 5, 6), "┌─────");
    EXPECT_EQ(text(30, 9, 1), "╔");
    // Drawing the lower window again does not paint over the upper one.
    d->drawView();
    EXPECT_EQ(text(30, 9, 1), "╔");
    EXPECT_EQ(text(39, 12, 1), " ");  // the lower window's border lies under the upper one

    // Removing the upper window brings back what lay under it, shadow included.
    TProgram::deskTop->destroy(e);
    EXPECT_EQ(text(45, 12, 5), "░░░░░");
    EXPECT_EQ(attr(45, 12), 0x71);
    EXPECT_EQ(attr(60, 12), 0x71);
    EXPECT_EQ(text(10, 5, 6), "╔═[■]═");
}

TEST_F(ViewTest, HiddenViewsAndShadowSizeZero) {
    TView::shadowSize = {0, 0};
    showDialog(TRect(10, 4, 40, 12), "x");
    EXPECT_EQ(attr(40, 7), 0x71);
    EXPECT_EQ(attr(20, 13), 0x71);
    TView::shadowSize = {2, 1};
}

TEST_F(ViewTest, InsertionOrderFocusAndTabWalk) {
    auto* d = new TDialog(TRect(0, 0, 40, 12), "x");
    auto* a = new TInputLine(TRect(2, 2, 20, 3), 10);
    auto* label = new TStaticText(TRect(2, 3, 20, 4), "label");
    auto* b = new TInputLine(TRect(2, 4, 20, 5), 10);
    auto* c = new TInputLine(TRect(2, 6, 20, 7), 10);
    d->insert(a);
    d->insert(label);
    d->insert(b);
    d->insert(c);
    // The frame comes first, so the last selectable view inserted is current.
    EXPECT_EQ(d->current, c);
    d->selectNext(false);
    EXPECT_EQ(d->current, a);
    TProgram::deskTop->insert(d);
    d->select();
    EXPECT_TRUE(a->getState(sfFocused));

    auto key = [&](ushort k) {
        TEvent e = TEvent::key(k);
        d->handleEvent(e);
    };
    key(kbTab);
    EXPECT_EQ(d->current, b);  // the static text is skipped
    key(kbTab);
    EXPECT_EQ(d->current, c);
    key(kbTab);
    EXPECT_EQ(d->current, a);  // wraps
    key(kbShiftTab);
    EXPECT_EQ(d->current, c);
    b->setState(sfDisabled, true);
    key(kbShiftTab);
    EXPECT_EQ(d->current, a);  // disabled views are skipped
    EXPECT_TRUE(a->getState(sfFocused));
    EXPECT_FALSE(c->getState(sfFocused));

    // insertBefore puts the view over its target: right after it in insertion order.
    auto* between = new TInputLine(TRect(22, 2, 30, 3), 5);
    d->insertBefore(between, a);
    EXPECT_EQ(d->indexOf(between), d->indexOf(a) + 1);
    EXPECT_EQ(a->nextView(), between);
    EXPECT_EQ(between->prevView(), a);
}

TEST_F(ViewTest, FocusBroadcastsReachTheOwner) {
    struct Recorder : TDialog {
        Recorder() : TDialog(TRect(0, 0, 40, 10), "r") {}
        void handleEvent(TEvent& e) override {
            if (e.what == evBroadcast && e.message.command == cmReceivedFocus)
                received = static_cast<TView*>(e.message.infoPtr);
            if (e.what == evBroadcast && e.message.command == cmReleasedFocus)
                released = static_cast<TView*>(e.message.infoPtr);
            TDialog::handleEvent(e);
        }
        TView* received = nullptr;
        TView* released = nullptr;
    };
    auto* d = new Recorder;
    auto* a = new TInputLine(TRect(2, 2, 20, 3), 10);
    auto* b = new TInputLine(TRect(2, 4, 20, 5), 10);
    d->insert(a);
    d->insert(b);
    TProgram::deskTop->insert(d);
    d->select();
    a->select();
    EXPECT_EQ(d->received, a);
    EXPECT_EQ(d->released, b);
}

TEST_F(ViewTest, CentredViewsAndGrowModesFollowTheOwner) {
    auto* d = new TDialog(TRect(0, 0, 20, 6), "c");
    d->options |= ofCentered;
    d->growMode = gfGrowAll;
    TProgram::deskTop->insert(d);
    EXPECT_EQ(d->origin, (TPoint{30, 8}));  // desktop 80 x 23
    terminalResize(100, 30);
    EXPECT_EQ(TProgram::deskTop->size, (TPoint{100, 28}));
    EXPECT_EQ(d->origin, (TPoint{50, 13}));  // moved with the lower right corner
    EXPECT_EQ(d->size, (TPoint{20, 6}));
    EXPECT_EQ(row(29).substr(0, 12), " Alt-X Exit ");
}

TEST_F(ViewTest, AWindowKeepsItsSizeWhileItsOwnerIsSmaller) {
    auto* d = new TDialog(TRect(0, 0, 80, 10), "wide");
    d->growMode = gfGrowAll;
    auto* label = new TStaticText(TRect(2, 2, 30, 3), "Канал");
    d->insert(label);
    TProgram::deskTop->insert(d);
    const TRect before = d->getBounds();
    terminalResize(79, 25);
    EXPECT_EQ(d->size, (TPoint{80, 10}));  // clipped, not cut down
    EXPECT_EQ(d->origin, (TPoint{-1, 0}));
    EXPECT_EQ(label->size, (TPoint{28, 1}));
    terminalResize(50, 20);
    EXPECT_EQ(d->size, (TPoint{80, 10}));
    terminalResize(80, 25);
    EXPECT_EQ(d->getBounds(), before);
    EXPECT_EQ(label->getBounds(), TRect(2, 2, 30, 3));
    // A view that grows with its owner is still held within it.
    EXPECT_EQ(TProgram::deskTop->size, (TPoint{80, 23}));
}

TEST_F(ViewTest, DataRecordsFollowInsertionOrder) {
    auto* d = new TDialog(TRect(0, 0, 40, 10), "d");
    auto* a = new TInputLine(TRect(2, 2, 20, 3), 3);
    auto* b = new TInputLine(TRect(2, 4, 20, 5), 2);
    d->insert(a);
    d->insert(b);
    EXPECT_EQ(d->dataSize(), a->dataSize() + b->dataSize());
    char rec[13 + 9] = "abc";
    std::strcpy(rec + a->dataSize(), "де");
    d->setData(rec);
    EXPECT_EQ(a->data, "abc");
    EXPECT_EQ(b->data, "де");
    char out[sizeof rec] = {};
    d->getData(out);
    EXPECT_STREQ(out, "abc");
    EXPECT_STREQ(out + a->dataSize(), "де");
    delete d;
}
