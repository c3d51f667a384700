/*
 * Shows that TLiveText redraws itself on setText: the dialog is drawn once, and the second text
 * must reach the screen with no further draw call. The screen is read at the view's global
 * position.
 */
#include <gtest/gtest.h>

#include "ViewFixture.h"
#include "dispatcher/widgets/LiveText.h"
#include "tui/Dialog.h"

namespace kordo {
namespace {

class LiveText : public test::ViewFixture {};

TEST_F(LiveText, NewTextShowsAtOnce) {
    auto* dialog = new tui::TDialog(tui::TRect(0, 0, 30, 6), "Live");
    auto* text = new TLiveText(tui::TRect(2, 2, 20, 3), "Готов");
    dialog->insert(text);
    app->deskTop->insert(dialog);
    dialog->drawView();
    const tui::TPoint g = text->makeGlobal({0, 0});
    EXPECT_EQ(screenText(g.y, g.x, 5), "Готов");
    std::string source = "Ошибка связи";
    text->setText(source);
    source = "changed";  // the view keeps its own copy
    EXPECT_EQ(screenText(g.y, g.x, 12), "Ошибка связи");
}

}  // namespace
}  // namespace kordo
