/*
 * Shows the time of day and a memory figure as one-line views. Each update() fetches a value
 * through a replaceable function pointer, stores it in the view and redraws only on a change;
 * draw() paints what is stored and computes nothing. Neither view sets a timer here, so the owner
 * has to keep calling update().
 */
#include "dispatcher/shell/Gadgets.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "dispatcher/shell/HeapFigures.h"

namespace kordo {

namespace {

// Colour entry 2 of the application palette: the menu bar's normal colour.
constexpr tui::uchar kGadgetColor = 2;

void drawText(tui::TView& view, const char* text) {
    const auto color = static_cast<tui::ushort>(view.getColor(kGadgetColor) & 0xFF);
    tui::TDrawBuffer b;
    b.moveChar(0, U' ', color, view.size.x);
    b.moveStr(0, text, color);
    view.writeLine(0, 0, view.size.x, 1, b);
}

}  // namespace

std::string TimeOfDayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

TClockGadget::TClockGadget(const tui::TRect& bounds) : tui::TView(bounds) {
    growMode = tui::gfGrowLoX | tui::gfGrowHiX;
}

void TClockGadget::update() {
    const std::string now = timeSource();
    std::snprintf(curTime, sizeof curTime, "%s", now.c_str());
    if (std::strcmp(curTime, lastTime) != 0) {
        drawView();
        std::memcpy(lastTime, curTime, sizeof lastTime);
    }
}

void TClockGadget::draw() {
    drawText(*this, curTime);
}

THeapGadget::THeapGadget(const tui::TRect& bounds) : tui::TView(bounds) {
    growMode = tui::gfGrowAll;
    totalSource = &HeapTotal;
}

void THeapGadget::update() {
    newTotal = totalSource();
    // The test for an empty text forces the first drawing even when the first total is 0, which
    // equals the initial oldTotal.
    if (newTotal != oldTotal || text[0] == 0) {
        oldTotal = newTotal;
        std::snprintf(text, sizeof text, "%s", HeapText(newTotal).c_str());
        drawView();
    }
}

void THeapGadget::draw() {
    drawText(*this, text);
}

}  // namespace kordo
