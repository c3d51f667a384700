// A vertical or horizontal scroll bar; a change of its value is broadcast to its owner as
// cmScrollBarChanged with the scroll bar as info.
#pragma once

#include "tui/View.h"

namespace tui {

// Parts of a scroll bar.
constexpr int sbLeftArrow = 0;
constexpr int sbRightArrow = 1;
constexpr int sbPageLeft = 2;
constexpr int sbPageRight = 3;
constexpr int sbUpArrow = 4;
constexpr int sbDownArrow = 5;
constexpr int sbPageUp = 6;
constexpr int sbPageDown = 7;
constexpr int sbIndicator = 8;

class TScrollBar : public TView {
public:
    // One column wide: vertical; otherwise horizontal.
    explicit TScrollBar(const TRect& bounds);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    virtual void scrollDraw();
    virtual int scrollStep(int part);
    void setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
    void setRange(int aMin, int aMax);
    void setStep(int aPgStep, int aArStep);
    void setValue(int aValue);

    int value = 0;
    int minVal = 0;
    int maxVal = 0;
    int pgStep = 1;
    int arStep = 1;

private:
    bool vertical() const { return size.x == 1; }
    int getPos() const;
    int getSize() const;
};

}  // namespace tui
