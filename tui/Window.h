// A framed, movable window with a title and an optional number.
#pragma once

#include <string>

#include "tui/Group.h"

namespace tui {

class TFrame;
class TScrollBar;

// Window flags.
constexpr uchar wfMove = 0x01;
constexpr uchar wfGrow = 0x02;
constexpr uchar wfClose = 0x04;
constexpr uchar wfZoom = 0x08;
constexpr short wnNoNumber = 0;

// Window palettes.
constexpr short wpBlueWindow = 0;
constexpr short wpCyanWindow = 1;
constexpr short wpGrayWindow = 2;

// Scroll bar options of standardScrollBar.
constexpr ushort sbHorizontal = 0x0000;
constexpr ushort sbVertical = 0x0001;
constexpr ushort sbHandleKeyboard = 0x0002;

class TWindow : public TGroup {
public:
    TWindow(const TRect& bounds, std::string_view aTitle, short aNumber);
    ~TWindow() override;

    virtual void close();
    virtual const char* getTitle(short maxSize);
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, bool enable) override;
    void sizeLimits(TPoint& min, TPoint& max) override;
    // A scroll bar along the right (sbVertical) or bottom edge, inserted into the window.
    TScrollBar* standardScrollBar(ushort aOptions);
    virtual void zoom();
    // Moves the window with the cursor keys until Enter (or Esc, which puts it back).
    void moveWithKeys();

    uchar flags = wfMove | wfGrow | wfClose | wfZoom;
    TRect zoomRect;
    short number;
    short palette = wpBlueWindow;
    TFrame* frame = nullptr;
    std::string title;

    static TFrame* initFrame(TRect r);
};

}  // namespace tui
