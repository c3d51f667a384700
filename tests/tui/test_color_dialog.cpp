// The colour dialog edits palette entries by group and item.
#include "tests/tui/AppFixture.h"

using namespace tui;
using kit::test::AppFixture;

namespace {

TColorGroup* groups() {
    return &(*new TColorGroup("Desktop") + *new TColorItem("Color", 1) + *new TColorGroup("Menus") +
             *new TColorItem("Normal", 2) + *new TColorItem("Disabled", 3) +
             *new TColorItem("Shortcut", 4));
}

class ColorDialogTest : public AppFixture {};

}  // namespace

TEST_F(ColorDialogTest, SelectorsChangeTheEntryOfTheItemChosen) {
    TPalette pal("\x71\x70\x78\x74");
    auto* d = new TColorDialog(nullptr, groups());
    d->setData(&pal);
    TProgram::deskTop->insert(d);
    d->select();
    EXPECT_EQ(d->currentIndex(), 1);
    EXPECT_EQ(d->forSel->color, 0x01);
    EXPECT_EQ(d->bakSel->color, 0x07);

    // Group "Menus", item "Shortcut" (entry 4 = 0x74).
    d->groupList->focusItem(1);
    EXPECT_EQ(d->itemList->range, 3);
    d->itemList->focusItem(2);
    EXPECT_EQ(d->currentIndex(), 4);
    EXPECT_EQ(d->forSel->color, 0x04);
    d->forSel->select();
    TEvent right = TEvent::key(kbRight);
    d->handleEvent(right);
    d->bakSel->select();
    TEvent down = TEvent::key(kbDown);
    d->handleEvent(down);
    TPalette out;
    d->getData(&out);
    EXPECT_EQ(out, TPalette("\x71\x70\x78\x35"));
    EXPECT_EQ(pal, TPalette("\x71\x70\x78\x74"));  // the source is only read
    // The sample shows the new colour.
    const TPoint p = d->display->makeGlobal({0, 0});
    EXPECT_EQ(attr(p.x, p.y), 0x35);
    EXPECT_EQ(text(p.x, p.y, 10), "Text Text ");

    // Back in the first group the entry of its item shows again.
    d->groupList->focusItem(0);
    EXPECT_EQ(d->currentIndex(), 1);
    EXPECT_EQ(d->forSel->color, 0x01);
    TProgram::deskTop->destroy(d);
}

TEST_F(ColorDialogTest, OkStoresThePaletteCancelLeavesIt) {
    for (ushort end : {cmOK, cmCancel}) {
        TPalette pal("\x71\x70\x78\x74");
        auto* d = new TColorDialog(nullptr, groups());
        // The focus starts on the group list; Tab reaches the item list, then the foreground.
        terminal.pushKey(kbTab);
        terminal.pushKey(kbTab);
        terminal.pushKey(kbLeft);  // entry 1: foreground 1 -> 0
        if (end == cmOK)
            terminal.pushKey(kbEnter);
        else
            terminal.pushKey(kbEsc);
        EXPECT_EQ(app->executeDialog(d, &pal), end);
        EXPECT_EQ(pal[1], end == cmOK ? 0x70 : 0x71);
        EXPECT_EQ(pal.size(), 4);
    }
}

TEST_F(ColorDialogTest, LongNamesWidenTheLists) {
    auto* d = new TColorDialog(nullptr, &(*new TColorGroup("Dialogs ScrollBar") +
                                          *new TColorItem("Selected disabled", 6)));
    TProgram::deskTop->insert(d);
    const TPoint p = d->groupList->makeGlobal({0, 0});
    EXPECT_EQ(text(p.x, p.y, 19), " Dialogs ScrollBar ");
    EXPECT_EQ(d->size.x, 61 + 4);
    TProgram::deskTop->destroy(d);
}
