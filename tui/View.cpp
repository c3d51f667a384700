/*
 * Keeps a view's place, state and colours, and draws it into the shared screen cells. Positions
 * are relative to the owner, so clipping, mouse tests and colour lookup climb the chain of owners.
 * A move runs from locate() through changeBounds() and drawView() to draw(), whose output reaches
 * the screen through writeCells(); the owner then redraws what lies above. Events are fetched from
 * and put back to the owner in the same climbing way. The enabled commands and the modal top view
 * are shared by all views.
 */
#include "tui/View.h"

#include <algorithm>
#include <climits>

#include "tui/Group.h"
#include "tui/Screen.h"
#include "tui/Text.h"

namespace tui {

TPoint TView::shadowSize{2, 1};
bool TView::showMarkers = false;
bool TView::commandSetChanged = false;

namespace {

TCommandSet initialCommands() {
    TCommandSet s;
    s.enableAll();
    // These window commands start disabled and stay so until enableCommand() or a similar call
    // turns them on.
    for (ushort c : {cmZoom, cmClose, cmResize, cmNext, cmPrev}) s.disableCmd(c);
    return s;
}

// The modal view that execView runs at the moment.
TView* theTopView = nullptr;

}  // namespace

TCommandSet TView::curCommandSet = initialCommands();

// The top view is kept by TGroup::execView through these two.
TView* exchangeTopView(TView* p) {
    // The old top view is returned so that the caller can put it back when a nested modal run
    // ends.
    TView* old = theTopView;
    theTopView = p;
    return old;
}

TView::TView(const TRect& bounds) {
    setBounds(bounds);
}

TView::~TView() {
    if (owner != nullptr) owner->remove(this);
    // Without this TopView() would go on returning a destroyed view.
    if (theTopView == this) theTopView = nullptr;
}

TRect TView::getBounds() const {
    return TRect(origin, origin + size);
}

TRect TView::getExtent() const {
    return TRect(0, 0, size.x, size.y);
}

// The result is in this view's own coordinates. For a view at (5, 2) in an owner of 20 by 10, the
// owner's extent becomes (-5, -2) to (15, 8), so a view 18 columns wide is clipped to 15. Each
// further owner narrows it in the same way.
TRect TView::getClipRect() const {
    TRect clip = getExtent();
    TPoint offset;  // from this view to the owner being looked at
    for (const TView* v = this; v->owner != nullptr; v = v->owner) {
        offset += v->origin;
        TRect ownerExtent = v->owner->getExtent();
        ownerExtent.move(-offset.x, -offset.y);
        clip.intersect(ownerExtent);
    }
    return clip;
}

bool TView::mouseInView(TPoint mouse) const {
    return getExtent().contains(makeLocal(mouse));
}

bool TView::containsMouse(const TEvent& event) const {
    return (state & sfVisible) != 0 && mouseInView(event.mouse.where);
}

void TView::setBounds(const TRect& bounds) {
    origin = bounds.a;
    size = bounds.b - bounds.a;
}

// Draws only at the new place; repairing the area left behind is up to locate().
void TView::changeBounds(const TRect& bounds) {
    setBounds(bounds);
    drawView();
}

void TView::sizeLimits(TPoint& min, TPoint& max) {
    min = {0, 0};
    if (owner != nullptr)
        max = owner->size;
    else
        max = {INT_MAX, INT_MAX};
}

// The owner must already have its new size, with delta as the change: s - d is then the old size.
// Only the edges named in growMode move.
void TView::calcBounds(TRect& bounds, TPoint delta) {
    bounds = getBounds();
    auto grow = [this](int& v, int s, int d) {
        if (growMode & gfGrowRel) {
            // Scales the edge by new size over old size, with rounding. With s = 100, d = 20 and v
            // = 40 this is (4000 + 40) / 80 = 50. An old size of 0 is skipped, as it would divide
            // by zero.
            if (s != d) v = (v * s + ((s - d) >> 1)) / (s - d);
        } else {
            v += d;
        }
    };
    const int sx = owner ? owner->size.x : 0;
    const int sy = owner ? owner->size.y : 0;
    if (growMode & gfGrowLoX) grow(bounds.a.x, sx, delta.x);
    if (growMode & gfGrowHiX) grow(bounds.b.x, sx, delta.x);
    if (growMode & gfGrowLoY) grow(bounds.a.y, sy, delta.y);
    if (growMode & gfGrowHiY) grow(bounds.b.y, sy, delta.y);
    // Only a view that grows with its owner is held within its limits. One that keeps its size
    // (it stays or moves as a whole) keeps it also while the owner is smaller, and is clipped:
    // a window is not cut down for good by a terminal narrowed for a moment.
    TPoint minLim, maxLim;
    sizeLimits(minLim, maxLim);
    if (bounds.b.x - bounds.a.x != size.x)
        bounds.b.x = bounds.a.x +
                     std::clamp(bounds.b.x - bounds.a.x, minLim.x, std::max(minLim.x, maxLim.x));
    if (bounds.b.y - bounds.a.y != size.y)
        bounds.b.y = bounds.a.y +
                     std::clamp(bounds.b.y - bounds.a.y, minLim.y, std::max(minLim.y, maxLim.y));
}

// The upper left corner is kept and the size is clamped, in the caller's rectangle too. The
// maximum is raised to at least the minimum because std::clamp needs its limits in order.
void TView::locate(TRect& bounds) {
    TPoint min, max;
    sizeLimits(min, max);
    bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, min.x, std::max(min.x, max.x));
    bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, min.y, std::max(min.y, max.y));
    const TRect old = getBounds();
    if (bounds == old) return;
    // Taken before the bounds change, since shadowRect() follows the current origin and size.
    TRect area = old;
    area.Union(shadowRect());
    changeBounds(bounds);
    if (owner != nullptr && (state & sfVisible)) {
        // The area left behind is repaired first, then the view is drawn over it at its new place.
        owner->redrawAbove(nullptr, area);
        drawView();
    }
}

void TView::growTo(int x, int y) {
    TRect r(origin.x, origin.y, origin.x + x, origin.y + y);
    locate(r);
}

void TView::moveTo(int x, int y) {
    TRect r(x, y, x + size.x, y + size.y);
    locate(r);
}

// Subtracts the origins up to and including the topmost view's; makeGlobal() adds the same ones,
// so the two undo each other.
TPoint TView::makeLocal(TPoint source) const {
    for (const TView* v = this; v != nullptr; v = v->owner) source -= v->origin;
    return source;
}

TPoint TView::makeGlobal(TPoint source) const {
    for (const TView* v = this; v != nullptr; v = v->owner) source += v->origin;
    return source;
}

void TView::draw() {
    TDrawBuffer b;
    b.moveChar(0, U' ', getColor(1), size.x);
    writeLine(0, 0, size.x, size.y, b);
}

// True only if the view has an area, it and all its owners are visible, no owner is locked, and
// the topmost view has sfExposed. A locked owner thus holds back the drawing of everything inside
// it.
bool TView::exposed() const {
    if (size.x <= 0 || size.y <= 0) return false;
    for (const TView* v = this; v != nullptr; v = v->owner) {
        if (!(v->state & sfVisible)) return false;
        if (v->owner == nullptr) return (v->state & sfExposed) != 0;
        if (v->owner->lockFlag != 0) return false;
    }
    return false;
}

void TView::drawView() {
    if (!exposed()) return;
    draw();
    drawShadow();
    // Views that lie over this one are drawn again, in every owner up to the top.
    TRect area = getBounds();
    area.Union(shadowRect());
    // writeCells() does not look at overlapping siblings, so draw() may have painted over them;
    // they are restored here.
    if (owner != nullptr) owner->redrawAbove(this, area);
}

TRect TView::shadowRect() const {
    if (!(state & sfShadow) || (shadowSize.x == 0 && shadowSize.y == 0)) return getBounds();
    TRect r = getBounds();
    r.b += shadowSize;
    return r;
}

// Changes only the attribute, so the characters under the shadow stay readable. The strips are
// shifted by shadowSize: with (2, 1), a view from (0, 0) to (10, 5) shades columns 10 and 11 in
// rows 1 to 5, then columns 2 to 9 in row 5. The strips do not overlap.
void TView::drawShadow() {
    if (!(state & sfShadow) || owner == nullptr || (shadowSize.x == 0 && shadowSize.y == 0)) return;
    const TRect clip = owner->getClipRect();
    const TPoint base = owner->makeGlobal({0, 0});
    const TRect b = getBounds();
    auto shade = [&](int x, int y) {
        if (!clip.contains({x, y})) return;
        const int gx = base.x + x;
        const int gy = base.y + y;
        if (TScreen::inside(gx, gy)) {
            TScreen::cell(gx, gy).attr = shadowAttr;
            TScreen::markChanged();
        }
    };
    for (int y = b.a.y + shadowSize.y; y < b.b.y + shadowSize.y; ++y)
        for (int x = b.b.x; x < b.b.x + shadowSize.x; ++x) shade(x, y);
    for (int y = b.b.y; y < b.b.y + shadowSize.y; ++y)
        for (int x = b.a.x + shadowSize.x; x < b.b.x; ++x) shade(x, y);
}

// The other write methods end here. x and y are local, and cells outside the clip rectangle or the
// screen are dropped one by one, so callers may pass positions that lie partly outside.
void TView::writeCells(int x, int y, const TScreenCell* cells, int count) {
    const TRect clip = getClipRect();
    if (y < clip.a.y || y >= clip.b.y) return;
    const TPoint g = makeGlobal({x, y});
    for (int i = 0; i < count; ++i) {
        const int lx = x + i;
        if (lx < clip.a.x || lx >= clip.b.x) continue;
        const int gx = g.x + i;
        if (!TScreen::inside(gx, g.y)) continue;
        TScreen::cell(gx, g.y) = cells[i];
    }
    TScreen::markChanged();
}

void TView::writeBuf(int x, int y, int w, int h, const TDrawBuffer& buf) {
    // A buffer of h lines of w cells, one after another.
    for (int row = 0; row < h; ++row) {
        const int start = row * w;
        // Stops at the first row that would reach past maxViewWidth cells of the buffer.
        if (start + w > maxViewWidth) break;
        writeCells(x, y + row, buf.cells() + start, w);
    }
}

// The same buffer row is repeated on each of the h lines.
void TView::writeLine(int x, int y, int w, int h, const TDrawBuffer& buf) {
    for (int row = 0; row < h; ++row)
        writeCells(x, y + row, buf.cells(), std::min(w, maxViewWidth));
}

void TView::writeChar(int x, int y, char32_t c, uchar color, int count) {
    if (count <= 0) return;
    TDrawBuffer b;
    b.moveChar(0, c, mapColor(color), count);
    writeCells(x, y, b.cells(), std::min(count, maxViewWidth));
}

void TView::writeStr(int x, int y, std::string_view str, uchar color) {
    TDrawBuffer b;
    const int n = b.moveStr(0, str, mapColor(color));
    writeCells(x, y, b.cells(), n);
}

TPalette& TView::getPalette() const {
    static TPalette none;
    return none;
}

// Maps two indexes at once: 0x0301 gives the attribute for 3 in the high byte and for 1 in the low
// byte. A high byte of 0 stays 0 instead of becoming errorAttr.
ushort TView::getColor(ushort color) {
    ushort result = 0;
    if (color & 0xFF00) result = static_cast<ushort>(mapColor(static_cast<uchar>(color >> 8)) << 8);
    result |= mapColor(static_cast<uchar>(color & 0xFF));
    return result;
}

// The index is looked up in this view's palette, the entry found there in the owner's palette, and
// so on to the top, where the last value is the attribute. Indexes start at 1. An empty palette
// passes the index on unchanged; an index of 0 or past a palette's end gives errorAttr.
uchar TView::mapColor(uchar index) {
    if (index == 0) return errorAttr;
    TView* cur = this;
    do {
        const TPalette& p = cur->getPalette();
        if (p.size() != 0) {
            if (index > p.size()) return errorAttr;
            index = p[index];
            if (index == 0) return errorAttr;
        }
        cur = cur->owner;
    } while (cur != nullptr);
    return index;
}

void TView::setCursor(int x, int y) {
    cursor = {x, y};
}

void TView::showCursor() {
    setState(sfCursorVis, true);
}

void TView::hideCursor() {
    setState(sfCursorVis, false);
}

void TView::normalCursor() {
    setState(sfCursorIns, false);
}

void TView::blockCursor() {
    setState(sfCursorIns, true);
}

void TView::handleEvent(TEvent& event) {
    if (event.what == evMouseDown) {
        if (!(state & (sfSelected | sfDisabled)) && (options & ofSelectable)) {
            select();
            // The click that selects a view is used up by it unless ofFirstClick is set, so
            // derived classes see evNothing after calling this method.
            if (!(options & ofFirstClick)) clearEvent(event);
        }
    }
}

void TView::getEvent(TEvent& event) {
    if (owner != nullptr)
        owner->getEvent(event);
    else
        event.what = evNothing;
}

void TView::putEvent(TEvent& event) {
    if (owner != nullptr) owner->putEvent(event);
}

void TView::clearEvent(TEvent& event) {
    event.what = evNothing;
    // Leaves a note of which view took the event.
    event.message.infoPtr = this;
}

// Takes an event and puts it back, so a waiting event is not lost by asking.
bool TView::eventAvail() {
    TEvent event;
    getEvent(event);
    if (event.what != evNothing) putEvent(event);
    return event.what != evNothing;
}

void TView::eventError(TEvent&) {}

// Events other than key presses are dropped while waiting. Needs an owner that delivers events,
// since without one getEvent() gives only evNothing.
void TView::keyEvent(TEvent& event) {
    do {
        getEvent(event);
    } while (event.what != evKeyDown);
}

// Waits for an event in mask or the button's release and drops others. False means released, which
// makes it the condition of a do-while loop that tracks the mouse.
bool TView::mouseEvent(TEvent& event, ushort mask) {
    do {
        getEvent(event);
    } while (!(event.what & (mask | evMouseUp)));
    return event.what != evMouseUp;
}

void TView::setState(ushort aState, bool enable) {
    const ushort before = state;
    if (enable)
        state |= aState;
    else
        state &= static_cast<ushort>(~aState);
    // A call that changes nothing has no side effects, so focus broadcasts are not repeated.
    if (owner == nullptr || before == state) return;
    // Compares the whole argument: flags passed together are stored, but match no case and trigger
    // no redraw or broadcast. Set such flags one at a time.
    switch (aState) {
        case sfVisible:
            if (enable) {
                drawView();
            } else {
                TRect area = getBounds();
                area.Union(shadowRect());
                owner->redrawAbove(nullptr, area);
            }
            // Showing or hiding a selectable view can change which one should be current.
            if (options & ofSelectable) owner->resetCurrent();
            break;
        case sfShadow: {
            TRect area = getBounds();
            // The shadow is added by hand because shadowRect() leaves it out once the flag is off.
            area.b += shadowSize;
            owner->redrawAbove(nullptr, area);
            break;
        }
        case sfFocused:
            message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
            break;
        default: break;
    }
}

void TView::select() {
    if (!(options & ofSelectable)) return;
    // makeFirst() also makes the view current, through putInFrontOf().
    if (options & ofTopSelect)
        makeFirst();
    else if (owner != nullptr)
        owner->setCurrent(this, normalSelect);
}

// Owners are focused first, from the top down. The owner's current view may refuse to give up the
// focus if it has ofValidate and its valid(cmReleasedFocus) is false; the result is then false and
// nothing is selected at this level. A view already selected or modal succeeds at once.
bool TView::focus() {
    bool result = true;
    if (!(state & (sfSelected | sfModal))) {
        if (owner != nullptr) {
            result = owner->focus();
            if (result) {
                TView* cur = owner->current;
                if (cur == nullptr || !(cur->options & ofValidate) || cur->valid(cmReleasedFocus))
                    select();
                else
                    return false;
            }
        }
    }
    return result;
}

void TView::show() {
    if (!(state & sfVisible)) setState(sfVisible, true);
}

void TView::hide() {
    if (state & sfVisible) setState(sfVisible, false);
}

void TView::makeFirst() {
    putInFrontOf(nullptr);
}

// The end of the owner's list is the front. The view is placed just after target, or at the end
// when target is null or not in the list.
void TView::putInFrontOf(TView* target) {
    if (owner == nullptr || target == this) return;
    TGroup* o = owner;
    auto& v = o->views_;
    const auto it = std::find(v.begin(), v.end(), this);
    if (it == v.end()) return;
    v.erase(it);
    // Looked up after the erase, which invalidates iterators and shifts positions.
    const auto t = target ? std::find(v.begin(), v.end(), target) : v.end();
    v.insert(t == v.end() ? v.end() : t + 1, this);
    drawView();
    if (options & ofSelectable) o->setCurrent(this, normalSelect);
}

ushort TView::execute() {
    return cmCancel;
}

void TView::endModal(ushort command) {
    TView* top = TopView();
    // Hands the request to the modal view; when this view is itself on top, nothing happens here.
    if (top != nullptr && top != this) top->endModal(command);
}

bool TView::valid(ushort) {
    return true;
}

ushort TView::getHelpCtx() {
    if (state & sfDragging) return hcDragging;
    return helpCtx;
}

// The view set by exchangeTopView() comes first; otherwise the nearest modal one from this view
// upwards, or null.
TView* TView::TopView() {
    if (theTopView != nullptr) return theTopView;
    TView* p = this;
    while (p != nullptr && !(p->state & sfModal)) p = p->owner;
    return p;
}

ushort TView::dataSize() {
    return 0;
}

void TView::getData(void*) {}

void TView::setData(void*) {}

bool TView::commandEnabled(ushort command) {
    return curCommandSet.has(command);
}

void TView::disableCommands(TCommandSet& commands) {
    TCommandSet before = curCommandSet;
    curCommandSet.disableCmd(commands);
    // Once set, the flag stays set through later calls that change nothing, so a change is not
    // forgotten before it is noticed.
    commandSetChanged = commandSetChanged || !(before == curCommandSet);
}

void TView::enableCommands(TCommandSet& commands) {
    TCommandSet before = curCommandSet;
    curCommandSet.enableCmd(commands);
    commandSetChanged = commandSetChanged || !(before == curCommandSet);
}

void TView::disableCommand(ushort command) {
    // Must be tested before the set changes, or the comparison would see only the new state.
    commandSetChanged = commandSetChanged || curCommandSet.has(command);
    curCommandSet.disableCmd(command);
}

void TView::enableCommand(ushort command) {
    commandSetChanged = commandSetChanged || !curCommandSet.has(command);
    curCommandSet.enableCmd(command);
}

void TView::getCommands(TCommandSet& commands) {
    commands = curCommandSet;
}

void TView::setCommands(TCommandSet& commands) {
    commandSetChanged = commandSetChanged || !(curCommandSet == commands);
    curCommandSet = commands;
}

// Wraps from the last view to the first, so a lone view gets itself; null without an owner.
TView* TView::nextView() const {
    if (owner == nullptr) return nullptr;
    const auto& v = owner->subViews();
    const int i = owner->indexOf(this);
    if (i < 0 || v.empty()) return nullptr;
    return v[static_cast<std::size_t>(i + 1) % v.size()];
}

TView* TView::prevView() const {
    if (owner == nullptr) return nullptr;
    const auto& v = owner->subViews();
    const int i = owner->indexOf(this);
    if (i < 0 || v.empty()) return nullptr;
    // The size is added before taking 1 away to keep the sum from going negative: index 0 of 3
    // gives 2 % 3 = 2, the last view.
    return v[static_cast<std::size_t>(i + static_cast<int>(v.size()) - 1) % v.size()];
}

}  // namespace tui
