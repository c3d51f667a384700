// The base of everything on the screen: a rectangle in its owner that draws itself into the
// in-memory screen and handles events.
#pragma once

#include <string_view>

#include "tui/CommandSet.h"
#include "tui/DrawBuffer.h"
#include "tui/Event.h"
#include "tui/Palette.h"
#include "tui/Rect.h"
#include "tui/Types.h"

namespace tui {

class TGroup;

class TView {
public:
    explicit TView(const TRect& bounds);
    virtual ~TView();
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    // Geometry. origin is relative to the owner's top-left corner.
    TRect getBounds() const;
    TRect getExtent() const;
    // The part of the extent that the owners leave visible (in the view's own coordinates).
    TRect getClipRect() const;
    bool mouseInView(TPoint mouse) const;
    bool containsMouse(const TEvent& event) const;
    void locate(TRect& bounds);
    virtual void changeBounds(const TRect& bounds);
    virtual void calcBounds(TRect& bounds, TPoint delta);
    virtual void sizeLimits(TPoint& min, TPoint& max);
    void growTo(int x, int y);
    void moveTo(int x, int y);
    void setBounds(const TRect& bounds);
    // Screen coordinates to view coordinates and back.
    TPoint makeLocal(TPoint source) const;
    TPoint makeGlobal(TPoint source) const;

    // Drawing. drawView draws the view when it is exposed (visible up to an exposed top view),
    // together with the views that lie over it. Drawing changes the in-memory screen at once;
    // the event loop shows it on the terminal before it waits (TScreen::flush shows it sooner).
    virtual void draw();
    void drawView();
    bool exposed() const;
    // Writes into the screen, clipped to the visible part; color arguments of writeChar and
    // writeStr are palette indices (mapped with mapColor), those in a draw buffer attributes.
    void writeBuf(int x, int y, int w, int h, const TDrawBuffer& buf);
    void writeLine(int x, int y, int w, int h, const TDrawBuffer& buf);
    void writeChar(int x, int y, char32_t c, uchar color, int count);
    void writeStr(int x, int y, std::string_view str, uchar color);

    // Colours: getColor takes two palette indices (low and high byte) and gives two attributes.
    virtual TPalette& getPalette() const;
    ushort getColor(ushort color);
    virtual uchar mapColor(uchar index);

    // Cursor (shown by the terminal for the focused view when sfCursorVis is set).
    void setCursor(int x, int y);
    void showCursor();
    void hideCursor();
    void normalCursor();
    void blockCursor();

    // Events.
    virtual void handleEvent(TEvent& event);
    virtual void getEvent(TEvent& event);
    virtual void putEvent(TEvent& event);
    void clearEvent(TEvent& event);
    bool eventAvail();
    virtual void eventError(TEvent& event);
    // Takes events until one of the classes in mask arrives.
    void keyEvent(TEvent& event);
    bool mouseEvent(TEvent& event, ushort mask);

    // State and focus.
    virtual void setState(ushort aState, bool enable);
    bool getState(ushort aState) const { return (state & aState) == aState; }
    void select();
    bool focus();
    void show();
    void hide();
    void enable() { setState(sfDisabled, false); }
    void disable() { setState(sfDisabled, true); }
    void makeFirst();
    void putInFrontOf(TView* target);
    virtual ushort execute();
    virtual void endModal(ushort command);
    virtual bool valid(ushort command);
    virtual ushort getHelpCtx();
    TView* TopView();

    // Data of the view as a dialog record.
    virtual ushort dataSize();
    virtual void getData(void* rec);
    virtual void setData(void* rec);

    // Commands.
    static bool commandEnabled(ushort command);
    static void disableCommands(TCommandSet& commands);
    static void enableCommands(TCommandSet& commands);
    static void disableCommand(ushort command);
    static void enableCommand(ushort command);
    static void getCommands(TCommandSet& commands);
    static void setCommands(TCommandSet& commands);

    // The view that follows in the owner's insertion order (wrapping), and the one before it.
    TView* nextView() const;
    TView* prevView() const;

    TGroup* owner = nullptr;
    TPoint origin;
    TPoint size;
    TPoint cursor;
    uchar growMode = 0;
    uchar dragMode = dmLimitLoY;
    ushort helpCtx = hcNoContext;
    ushort state = sfVisible;
    ushort options = 0;
    ushort eventMask = evMouseDown | evKeyDown | evCommand;

    // Window shadows: the size (columns, rows) of the shadow that views with sfShadow cast.
    static TPoint shadowSize;
    static bool showMarkers;
    static bool commandSetChanged;
    static TCommandSet curCommandSet;

protected:
    // Draws the shadow of the view (when sfShadow is set) over whatever lies below it.
    void drawShadow();
    // The shadow's area in the owner's coordinates (empty without sfShadow).
    TRect shadowRect() const;
    friend class TGroup;

private:
    void writeCells(int x, int y, const TScreenCell* cells, int count);
};

}  // namespace tui
