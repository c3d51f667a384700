/*
 * Runs an application on the whole screen. The constructor starts the screen, sets the globals
 * that depend on its mode and inserts the desktop, status line and menu bar that the factories
 * build; the destructor takes them down and gives the terminal back. In between, getEvent supplies
 * the event loop from the pending queue, then the terminal, then idle work and a bounded wait.
 * Views draw into the buffer of TScreen, which getEvent flushes. The parts, the queue and the
 * palette number are static, so the code counts on one program at a time.
 */
#include "tui/Program.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "tui/DeskTop.h"
#include "tui/Dialog.h"
#include "tui/Keys.h"
#include "tui/Menu.h"
#include "tui/MenuBar.h"
#include "tui/Screen.h"
#include "tui/StatusLine.h"

namespace tui {

TProgram* TProgram::application = nullptr;
TStatusLine* TProgram::statusLine = nullptr;
TMenuBar* TProgram::menuBar = nullptr;
TDeskTop* TProgram::deskTop = nullptr;
int TProgram::appPalette = apColor;
int TProgram::eventTimeoutMs = 55;
std::deque<TEvent> TProgram::pending;

TView* exchangeTopView(TView* p);

namespace {

// The standard application palettes (colour, black-and-white, monochrome), entries 1 to 63.
constexpr char colorPalette[] =
    "\x71\x70\x78\x74\x20\x28\x24\x17\x1F\x1A\x31\x31\x1E\x71\x00"
    "\x37\x3F\x3A\x13\x13\x3E\x21\x00\x70\x7F\x7A\x13\x13\x70\x7F\x00"
    "\x70\x7F\x7A\x13\x13\x70\x70\x7F\x7E\x20\x2B\x2F\x78\x2E\x70\x30"
    "\x3F\x3E\x1F\x2F\x1A\x20\x72\x31\x31\x30\x2F\x3E\x31\x13\x00\x00";
constexpr char blackWhitePalette[] =
    "\x70\x70\x78\x7F\x07\x07\x0F\x07\x0F\x07\x70\x70\x07\x70\x00"
    "\x07\x0F\x07\x70\x70\x07\x70\x00\x70\x7F\x7F\x70\x07\x70\x07\x00"
    "\x70\x7F\x7F\x70\x07\x70\x70\x7F\x7F\x07\x0F\x0F\x78\x0F\x78\x07"
    "\x0F\x0F\x0F\x70\x0F\x07\x70\x70\x70\x07\x70\x0F\x07\x07\x00\x00";
constexpr char monochromePalette[] =
    "\x70\x07\x07\x0F\x70\x70\x70\x07\x0F\x07\x70\x70\x07\x70\x00"
    "\x07\x0F\x07\x70\x70\x07\x70\x00\x70\x70\x70\x07\x07\x70\x07\x00"
    "\x70\x70\x70\x07\x07\x70\x70\x70\x0F\x07\x07\x0F\x70\x0F\x70\x07"
    "\x0F\x0F\x07\x70\x07\x07\x70\x07\x07\x07\x70\x0F\x07\x07\x00\x00";

// Evaluated as the base class's argument, so the terminal is up and the buffer sized before TGroup
// gets its bounds. A failed start goes unreported here; run() checks for it.
TRect startScreen() {
    if (!TScreen::isRunning()) TScreen::resume();
    return TRect(0, 0, TScreen::screenWidth, TScreen::screenHeight);
}

}  // namespace

TProgram::TProgram(StatusLineFactory cStatusLine, MenuBarFactory cMenuBar, DeskTopFactory cDeskTop)
    : TGroup(startScreen()) {
    application = this;
    pending.clear();
    // Palette number, shadow size and markers are set before the factories build views.
    initScreen();
    // The root view has no owner to set these bits for it.
    state = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
    options = 0;
    // Keeps the size but blanks the cells: with the terminal already running, startScreen did not
    // resize the buffer, so old contents could still be there.
    TScreen::screenBuffer.assign(TScreen::screenBuffer.size(), TScreenCell{});
    // A null factory, or one that returns null, leaves its part out; getEvent, idle, canMoveFocus
    // and executeDialog allow for that.
    if (cDeskTop != nullptr && (deskTop = cDeskTop(getExtent())) != nullptr) insert(deskTop);
    if (cStatusLine != nullptr && (statusLine = cStatusLine(getExtent())) != nullptr)
        insert(statusLine);
    if (cMenuBar != nullptr && (menuBar = cMenuBar(getExtent())) != nullptr) insert(menuBar);
}

TProgram::~TProgram() {
    // The program stops counting as exposed before its views go one by one.
    state &= static_cast<ushort>(~sfExposed);
    while (!subViews().empty()) destroy(subViews().back());
    // The loop above has destroyed the parts, so the static pointers to them must not outlive it.
    deskTop = nullptr;
    statusLine = nullptr;
    menuBar = nullptr;
    pending.clear();
    // Another program may have registered itself since; its pointer is left alone.
    if (application == this) application = nullptr;
    TScreen::suspend();
}

// The definition and its items are made with new and handed on by reference; nothing here frees
// them.
TStatusDef& TProgram::defaultStatusDefs() {
    return *new TStatusDef(0, 0xFFFF) + *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
           *new TStatusItem("", kbF10, cmMenu) + *new TStatusItem("", kbAltF3, cmClose) +
           *new TStatusItem("", kbF5, cmZoom) + *new TStatusItem("", kbCtrlF5, cmResize);
}

TStatusLine* TProgram::initStatusLine(TRect r) {
    // Leaves the last row only: an extent of 25 rows gives row 24.
    r.a.y = r.b.y - 1;
    return new TStatusLine(r, defaultStatusDefs());
}

TMenuBar* TProgram::initMenuBar(TRect r) {
    // Leaves the top row only. The default bar has no menu; a program with menus passes its own
    // factory.
    r.b.y = r.a.y + 1;
    return new TMenuBar(r, static_cast<TMenu*>(nullptr));
}

TDeskTop* TProgram::initDeskTop(TRect r) {
    // Gives up one row at each end for the menu bar and the status line: of 25 rows, 1 to 23
    // remain.
    ++r.a.y;
    --r.b.y;
    return new TDeskTop(r);
}

bool TProgram::canMoveFocus() {
    return deskTop == nullptr || deskTop->valid(cmReleasedFocus);
}

// The dialog is used up on every path, deleted here or by validView, so the caller must not touch
// pD afterwards. A null or invalid dialog gives cmCancel, the same answer as a cancelled one.
ushort TProgram::executeDialog(TDialog* pD, void* data) {
    ushort c = cmCancel;
    if (validView(pD) != nullptr) {
        if (data != nullptr) pD->setData(data);
        c = (deskTop != nullptr ? static_cast<TGroup*>(deskTop) : this)->execView(pD);
        // Must come before the delete. After Cancel the caller's record keeps its old values.
        if (c != cmCancel && data != nullptr) pD->getData(data);
        delete pD;
    }
    return c;
}

TView* TProgram::validView(TView* p) {
    if (p == nullptr) return nullptr;
    if (!p->valid(cmValid)) {
        delete p;
        return nullptr;
    }
    return p;
}

// Follows the chain of current views from the program down to the innermost one, the only view
// whose cursor can show.
void TProgram::updateCursor() {
    TView* v = this;
    for (auto* g = dynamic_cast<TGroup*>(v); g != nullptr && g->current != nullptr;
         g = dynamic_cast<TGroup*>(v))
        v = g->current;
    bool visible = false;
    TPoint at;
    // Both bits must be set, and the cursor must lie in the part of the view that can be seen;
    // otherwise it is hidden and its position falls back to 0, 0.
    if ((v->state & (sfCursorVis | sfFocused)) == (sfCursorVis | sfFocused) && v->exposed() &&
        v->getClipRect().contains(v->cursor)) {
        visible = true;
        at = v->makeGlobal(v->cursor);
    }
    // Marks the screen only on a real difference, so an unchanged cursor does not cause a flush.
    if (visible != TScreen::cursorVisible || !(at == TScreen::cursorPos)) {
        TScreen::cursorVisible = visible;
        TScreen::cursorPos = at;
        TScreen::markChanged();
    }
}

void TProgram::getEvent(TEvent& event) {
    TTerminal* t = TScreen::isRunning() ? TScreen::terminal() : nullptr;
    auto takePending = [&]() {
        if (pending.empty()) return false;
        event = pending.front();
        pending.pop_front();
        return true;
    };
    if (!takePending()) {
        if (t != nullptr && t->poll(event)) {
            // a key or the mouse
        } else if (t != nullptr && t->inputEnded()) {
            // No idle work either: it could only start more (the service menu of an empty
            // desktop) for nobody.
            endWithoutInput(event);
        } else {
            // A size change is looked for only when no input is waiting, and before idle() so that
            // idle work sees the new layout.
            if (t != nullptr && t->resized()) screenSizeChanged();
            idle();
            // idle() may have put events, so the queue is tried again before waiting. The screen
            // is brought up to date first, since the user looks at it during the wait.
            if (!takePending()) {
                updateCursor();
                TScreen::flush();
                if (t != nullptr)
                    t->wait(eventTimeoutMs);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(eventTimeoutMs));
                // Without input the event is marked empty, so the caller does not handle the
                // contents of its last one again.
                if (!takePending() && (t == nullptr || !t->poll(event))) event.what = evNothing;
            }
        }
    }
    // The status line sees every key press before the caller does, but a mouse press only when it
    // was made on the status line.
    if (statusLine != nullptr) {
        bool toStatus = (event.what & evKeyDown) != 0;
        if (event.what & evMouseDown) {
            const auto& v = subViews();
            // Searches from the back of the list and stops at the first view under the mouse, so a
            // view lying over the status line keeps its clicks.
            for (auto it = v.rbegin(); it != v.rend(); ++it)
                if ((*it)->containsMouse(event)) {
                    toStatus = *it == statusLine;
                    break;
                }
        }
        if (toStatus) statusLine->handleEvent(event);
    }
    updateCursor();
    TScreen::flush();
}

// Ends one layer per call, as getEvent comes back here while the input stays ended. With a menu
// open over a dialog, the menu gets Esc, then the dialog ends with cmCancel, then the program gets
// cmQuit.
void TProgram::endWithoutInput(TEvent& event) {
    TView* top = TopView();
    if (top == nullptr || top == this) {
        event = TEvent::command(cmQuit);
    } else if (dynamic_cast<TGroup*>(top) != nullptr) {
        // A modal window or dialog ends as with Cancel; whoever ran it goes on from there.
        top->endModal(cmCancel);
        event.what = evNothing;
    } else {
        // A menu closes on Esc.
        event = TEvent::key(kbEsc);
    }
}

// The tables contain zero bytes, so their length is passed explicitly, less the literal's closing
// zero. The palettes are shared: a change through the reference affects later callers.
TPalette& TProgram::getPalette() const {
    static TPalette palettes[] = {
        TPalette(colorPalette, sizeof(colorPalette) - 1),
        TPalette(blackWhitePalette, sizeof(blackWhitePalette) - 1),
        TPalette(monochromePalette, sizeof(monochromePalette) - 1),
    };
    // A palette number out of range falls back to colour instead of indexing past the array.
    const int i = appPalette >= apColor && appPalette <= apMonochrome ? appPalette : apColor;
    return palettes[i];
}

void TProgram::handleEvent(TEvent& event) {
    if (event.what == evKeyDown) {
        const char c = getAltChar(event.keyDown.keyCode);
        if (c >= '1' && c <= '9') {
            // The window number travels in the info pointer (read back as infoInt).
            void* number = reinterpret_cast<void*>(  // NOLINT(performance-no-int-to-ptr)
                static_cast<std::intptr_t>(c - '0'));
            // The key is used up only if a view answers the broadcast. Alt+3 with no window 3 goes
            // on to the group as an ordinary key.
            if (message(deskTop, evBroadcast, cmSelectWindowNum, number) != nullptr)
                clearEvent(event);
        }
    }
    // The views come first, so one of them can take the quit command; only a quit still left over
    // ends the program.
    TGroup::handleEvent(event);
    if (event.what == evCommand && event.message.command == cmQuit) {
        endModal(cmQuit);
        clearEvent(event);
    }
}

void TProgram::eventError(TEvent& event) {
    if (event.what != evCommand || event.message.command != cmQuit) return;
    TView* top = TopView();
    if (top == nullptr || top == this) return;
    top->endModal(cmQuit);
    // The copy goes into the queue because this event belongs to the loop now ending. The next
    // loop out reads it, and this repeats until the program itself is on top.
    TEvent quit = TEvent::command(cmQuit);
    putEvent(quit);
    clearEvent(event);
}

void TProgram::idle() {
    if (statusLine != nullptr) statusLine->update();
    // Several command changes between two idle passes are announced by a single broadcast.
    if (commandSetChanged) {
        message(this, evBroadcast, cmCommandSetChanged, nullptr);
        commandSetChanged = false;
    }
}

// Derives its settings from TScreen::screenMode, so it has to run again after each mode change.
void TProgram::initScreen() {
    if ((TScreen::screenMode & 0xFF) != smMono) {
        shadowSize.x = (TScreen::screenMode & smFont8x8) ? 1 : 2;
        shadowSize.y = 1;
        showMarkers = false;
        appPalette = (TScreen::screenMode & 0xFF) == smBW80 ? apBlackWhite : apColor;
    } else {
        shadowSize = {0, 0};
        showMarkers = true;
        appPalette = apMonochrome;
    }
}

void TProgram::outOfMemory() {}

// Stores a copy, so the caller may clear or reuse its event.
void TProgram::putEvent(TEvent& event) {
    pending.push_back(event);
}

void TProgram::run() {
    if (!TScreen::isRunning()) {
        // Nothing could be shown or read: the program ends at once instead of running blind.
        std::string why = TScreen::terminal() != nullptr ? TScreen::terminal()->startFailure() : "";
        if (why.empty()) why = "is TERM set to a known terminal?";
        std::fprintf(stderr, "The terminal cannot be used: %s\n", why.c_str());
        return;
    }
    execute();
}

void TProgram::setScreenMode(ushort mode) {
    // The mode must be set first, as initScreen reads it. The buffer keeps its size here.
    TScreen::setVideoMode(mode);
    initScreen();
    changeBounds(TRect(0, 0, TScreen::screenWidth, TScreen::screenHeight));
    drawView();
}

// Needs a terminal, which getEvent has checked. Resizing blanks every cell, hence the full redraw
// after the new bounds are set.
void TProgram::screenSizeChanged() {
    const TPoint s = TScreen::terminal()->size();
    TScreen::resize(s.x, s.y);
    changeBounds(TRect(0, 0, s.x, s.y));
    drawView();
}

}  // namespace tui
