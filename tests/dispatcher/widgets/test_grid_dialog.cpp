/*
 * Checks how TGridDialog moves its current field on the arrow keys, what a cancel command does,
 * and which fields report to fieldChanged. The fixture puts a RecordingDialog on the desktop; the
 * tests add fields at chosen coordinates, select one and hand events straight to the dialog. Field
 * reports wait in the application's queue, so a test must call deliverPending before it reads the
 * recorded ids.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ViewFixture.h"
#include "dispatcher/widgets/Field.h"
#include "dispatcher/widgets/FieldDialog.h"
#include "tui/StaticText.h"

namespace kordo {
namespace {

// Records the ids its fields report and whether OK was applied.
class RecordingDialog : public TGridDialog {
public:
    RecordingDialog() : TGridDialog(tui::TRect(0, 0, 40, 14), "Grid") {}
    void fieldChanged(int id) override { changed.push_back(id); }
    void applyChanges() override { ++applied; }
    std::vector<int> changed;
    int applied = 0;
};

class GridDialog : public test::ViewFixture {
protected:
    RecordingDialog* dialog = nullptr;
    // Every field is eight columns wide and one row high, so x and y alone decide its neighbours.
    // The default id of -1 makes a field that reports nothing.
    TField* add(int x, int y, int id = -1) {
        auto* f = new TField(tui::TRect(x, y, x + 8, y + 1), "f", id);
        dialog->insert(f);
        return f;
    }
    void SetUp() override {
        ViewFixture::SetUp();
        dialog = new RecordingDialog();
        app->deskTop->insert(dialog);
    }
    // Hands the events that the fields put into the queue to the dialog.
    void deliverPending() {
        tui::TEvent e;
        // The bound ends the loop even if handling one event keeps queuing another.
        for (int i = 0; i < 10; ++i) {
            app->getEvent(e);
            if (e.what == tui::evNothing || e.what == tui::evKeyDown) break;
            dialog->handleEvent(e);
        }
    }
};

TEST_F(GridDialog, OneColumnStopsAtItsEnds) {
    TField* top = add(2, 2);
    dialog->insert(new tui::TStaticText(tui::TRect(2, 3, 10, 4), "static"));  // not selectable
    TField* middle = add(2, 4);
    TField* bottom = add(2, 6);
    top->select();
    key(dialog, tui::kbUp);
    EXPECT_EQ(dialog->current, top);
    key(dialog, tui::kbDown);
    EXPECT_EQ(dialog->current, middle);
    key(dialog, tui::kbDown);
    // Pressed on the last field already; the walk does not wrap round to the top.
    key(dialog, tui::kbDown);
    EXPECT_EQ(dialog->current, bottom);
    key(dialog, tui::kbLeft);
    key(dialog, tui::kbRight);
    EXPECT_EQ(dialog->current, bottom);
    key(dialog, tui::kbUp);
    EXPECT_EQ(dialog->current, middle);
}

TEST_F(GridDialog, FirstMatchInWalkingOrderWinsAndHiddenOrDisabledViewsAreSkipped) {
    TField* a = add(2, 2);
    TField* farRight = add(30, 2);  // inserted before the nearer one
    TField* nearRight = add(15, 2);
    TField* hiddenBelow = add(2, 5);
    hiddenBelow->hide();
    TField* disabledBelow = add(2, 6);
    disabledBelow->disable();
    TField* below = add(2, 8);
    a->select();
    // Two fields lie to the right on this row; the one at x 30 wins over the one at x 15, so
    // distance does not decide.
    key(dialog, tui::kbRight);
    EXPECT_EQ(dialog->current, farRight);
    key(dialog, tui::kbLeft);
    EXPECT_EQ(dialog->current, a);
    key(dialog, tui::kbDown);
    EXPECT_EQ(dialog->current, below);
    key(dialog, tui::kbUp);
    EXPECT_EQ(dialog->current, a);
    nearRight->select();
    key(dialog, tui::kbLeft);
    EXPECT_EQ(dialog->current, a);
    key(dialog, tui::kbCtrlD);  // the control key of Right
    EXPECT_EQ(dialog->current, farRight);
}

TEST_F(GridDialog, CancelEndsAsOkAndAppliesTheChanges) {
    add(2, 2)->select();
    // The test does not execute the dialog modally, so it sets the flag itself.
    dialog->setState(tui::sfModal, true);
    tui::TEvent cancel = tui::TEvent::command(tui::cmCancel);
    dialog->handleEvent(cancel);
    EXPECT_EQ(dialog->endState, tui::cmOK);
    EXPECT_TRUE(dialog->valid(tui::cmOK));
    // Read after both the cancel and valid: together they apply the changes just once.
    EXPECT_EQ(dialog->applied, 1);
}

TEST_F(GridDialog, OnlyFieldsWithAnIdReport) {
    TField* withId = add(2, 2, 7);
    TField* without = add(2, 4);
    // Counts action calls, to show that Enter still runs the action of a field whose id of -1
    // keeps it from reporting.
    struct Counting : TField {
        using TField::TField;
        void action() override { ++runs; }
        int runs = 0;
    };
    auto* counting = new Counting(tui::TRect(2, 6, 10, 7), "c", -1);
    dialog->insert(counting);

    without->select();
    key(dialog, tui::kbEnter);
    counting->select();
    key(dialog, tui::kbEnter);
    deliverPending();
    EXPECT_TRUE(dialog->changed.empty());
    EXPECT_EQ(counting->runs, 1);

    withId->select();
    key(dialog, tui::kbEnter);
    deliverPending();
    EXPECT_EQ(dialog->changed, std::vector<int>{7});
    EXPECT_EQ(dialog->current, withId);
}

}  // namespace
}  // namespace kordo
