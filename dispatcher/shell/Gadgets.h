// The two corner gadgets of kordo's screen: the time of day over the right end of the menu bar
// and the free-memory figure over the right end of the status line.
#pragma once

#include <cstdint>
#include <string>

#include "tui/View.h"

namespace kordo {

// The time of day as "HH:MM:SS".
std::string TimeOfDayText();

class TClockGadget : public tui::TView {
public:
    explicit TClockGadget(const tui::TRect& bounds);
    // Redraws when the time text changed since the last update.
    void update();
    void draw() override;

    // Where the time comes from (tests put their own clock here).
    std::string (*timeSource)() = &TimeOfDayText;
    char lastTime[9] = {};
    char curTime[9] = {};
};

class THeapGadget : public tui::TView {
public:
    explicit THeapGadget(const tui::TRect& bounds);
    // Computes the total and redraws when it changed.
    void update();
    void draw() override;

    // Where the total comes from (tests put their own heap here).
    std::int64_t (*totalSource)() = nullptr;
    std::int64_t oldTotal = 0;
    std::int64_t newTotal = 0;
    char text[16] = {};
};

}  // namespace kordo
