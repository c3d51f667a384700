/*
 * Keeps an ordered list of subviews, bottom first, and passes drawing, events, state, data and
 * validation on to them. Keys and commands go through three passes around the current view, mouse
 * events go to the top view under the mouse, and broadcasts go to every view that accepts them.
 * The group owns the views in its list and deletes them with itself. lock() and unlock() bracket
 * changes that touch several views, so that the group is redrawn once at the end. execView() runs
 * a view modally and puts the former state back.
 */
#include "tui/Group.h"

#include <algorithm>

namespace tui {

TView* exchangeTopView(TView* p);

TGroup::TGroup(const TRect& bounds) : TView(bounds) {
    options |= ofSelectable | ofBuffered;
    clip = getExtent();
    eventMask = 0xFFFF;
}

TGroup::~TGroup() {
    // The subviews go without redrawing: the group is going away with them.
    std::vector<TView*> views;
    // The list is emptied before the first delete, so a subview's destructor finds no
    // half-destroyed siblings through the group.
    views.swap(views_);
    current = nullptr;
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        (*it)->owner = nullptr;
        delete *it;
    }
}

void TGroup::insert(TView* p) {
    insertBefore(p, first());
}

// Does nothing when p already has an owner or target belongs to another group. With views A, B and
// target A the list becomes A, p, B.
void TGroup::insertBefore(TView* p, TView* target) {
    if (p == nullptr || p->owner != nullptr) return;
    if (target != nullptr && target->owner != this) return;
    if (p->options & ofCenterX) p->origin.x = (size.x - p->size.x) / 2;
    if (p->options & ofCenterY) p->origin.y = (size.y - p->size.y) / 2;
    const ushort saveState = p->state;
    // p is hidden while it is linked in, so that show() runs with its owner and place already set.
    p->hide();
    if (target == nullptr) {
        views_.insert(views_.begin(), p);
    } else {
        const auto it = std::find(views_.begin(), views_.end(), target);
        views_.insert(it + 1, p);
    }
    p->owner = this;
    if (saveState & sfVisible) p->show();
    if (state & sfActive) p->setState(sfActive, true);
}

void TGroup::remove(TView* p) {
    const auto it = std::find(views_.begin(), views_.end(), p);
    if (it == views_.end()) return;
    const ushort saveState = p->state;
    p->hide();
    // Done while p is still linked, so that it loses its focused and selected states as a member
    // of the group.
    if (current == p) setCurrent(nullptr, normalSelect);
    // The position is searched again because hide() and setCurrent() run view code that may have
    // changed the list.
    views_.erase(std::find(views_.begin(), views_.end(), p));
    p->owner = nullptr;
    // Only the flag is put back, since there is no owner to draw in; a later insert() sees it and
    // shows the view.
    if (saveState & sfVisible) p->state |= sfVisible;
}

void TGroup::destroy(TView* p) {
    if (p == nullptr) return;
    remove(p);
    delete p;
}

TView* TGroup::first() const {
    return views_.empty() ? nullptr : views_.back();
}

int TGroup::indexOf(const TView* p) const {
    const auto it = std::find(views_.begin(), views_.end(), p);
    return it == views_.end() ? -1 : static_cast<int>(it - views_.begin());
}

TView* TGroup::at(int index) const {
    if (index < 0 || index >= static_cast<int>(views_.size())) return nullptr;
    return views_[static_cast<std::size_t>(index)];
}

void TGroup::forEach(void (*func)(TView*, void*), void* args) {
    forEach([&](TView* v) { func(v, args); });
}

TView* TGroup::firstThat(bool (*func)(TView*, void*), void* args) const {
    return firstThat([&](TView* v) { return func(v, args); });
}

// enterSelect leaves the old view marked as selected, and leaveSelect does not mark the new one
// again: execView() uses them as a pair around a modal view. The focus moves only when the group
// itself has it.
void TGroup::setCurrent(TView* p, selectMode mode) {
    if (current == p) return;
    lock();
    if (current != nullptr && (state & sfFocused)) current->setState(sfFocused, false);
    if (mode != enterSelect && current != nullptr) current->setState(sfSelected, false);
    if (mode != leaveSelect && p != nullptr) p->setState(sfSelected, true);
    if (p != nullptr && (state & sfFocused)) p->setState(sfFocused, true);
    current = p;
    unlock();
}

void TGroup::resetCurrent() {
    // The first inserted view when it can be selected, otherwise the last inserted one that can.
    TView* match = nullptr;
    auto fits = [](const TView* v) {
        return (v->state & sfVisible) && (v->options & ofSelectable);
    };
    if (!views_.empty()) {
        if (fits(views_.front())) {
            match = views_.front();
        } else {
            for (auto it = views_.rbegin(); it != views_.rend(); ++it)
                if (fits(*it)) {
                    match = *it;
                    break;
                }
        }
    }
    setCurrent(match, normalSelect);
}

// Walks round the list from current, skipping hidden, disabled and unselectable views. With three
// views and current at 0, forwards gives 2 and backwards gives 1. The walk ends on current itself,
// so the result may be current, or nullptr when that does not qualify either.
TView* TGroup::findNext(bool forwards) const {
    if (current == nullptr || views_.empty()) return nullptr;
    const int n = static_cast<int>(views_.size());
    const int start = indexOf(current);
    int i = start;
    do {
        i = forwards ? (i + n - 1) % n : (i + 1) % n;
        const TView* v = views_[static_cast<std::size_t>(i)];
        if ((v->state & (sfVisible | sfDisabled)) == sfVisible && (v->options & ofSelectable))
            return views_[static_cast<std::size_t>(i)];
    } while (i != start);
    return nullptr;
}

void TGroup::selectNext(bool forwards) {
    TView* p = findNext(forwards);
    if (p != nullptr && p != current) p->select();
}

bool TGroup::focusNext(bool forwards) {
    TView* p = findNext(forwards);
    // Having nowhere else to go counts as success; false means that the chosen view could not take
    // the focus.
    if (p == nullptr || p == current) return true;
    return p->focus();
}

void TGroup::draw() {
    for (TView* v : views_) {
        if (!(v->state & sfVisible)) continue;
        v->draw();
        v->drawShadow();
    }
}

void TGroup::redraw() {
    drawView();
}

// Repaints what lies over a changed area, here and then in each owner above, where this group
// becomes the view below. The area is moved by origin at each step: with origin (5, 2), column 1
// becomes column 6.
void TGroup::redrawAbove(const TView* below, const TRect& area) {
    if (!exposed()) return;
    bool after = below == nullptr;
    for (TView* v : views_) {
        if (!after) {
            after = v == below;
            continue;
        }
        if (!(v->state & sfVisible)) continue;
        TRect r = v->getBounds();
        // The shadow reaches outside the view's bounds, so it can touch the area when the view
        // does not.
        r.Union(v->shadowRect());
        r.intersect(area);
        if (r.isEmpty()) continue;
        v->draw();
        v->drawShadow();
    }
    if (owner != nullptr) {
        TRect up = area;
        up.move(origin.x, origin.y);
        up.intersect(getBounds());
        owner->redrawAbove(this, up);
    }
}

// Locks nest: only the last unlock() redraws, and one without a lock does nothing.
void TGroup::unlock() {
    if (lockFlag != 0 && --lockFlag == 0) drawView();
}

void TGroup::changeBounds(const TRect& bounds) {
    // The growth in size, not the move: from 40x10 to 50x12 it is (10, 2). Each subview works out
    // its new bounds from it; with no growth they keep their places.
    const TPoint d = (bounds.b - bounds.a) - size;
    if (d.x == 0 && d.y == 0) {
        setBounds(bounds);
        drawView();
        return;
    }
    setBounds(bounds);
    clip = getExtent();
    lock();
    forEach([d](TView* v) {
        TRect r;
        v->calcBounds(r, d);
        v->changeBounds(r);
    });
    unlock();
}

void TGroup::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    auto doHandle = [&](TView* p) {
        if (p == nullptr) return;
        // Disabled views still get broadcasts.
        if ((p->state & sfDisabled) && (event.what & (positionalEvents | focusedEvents))) return;
        if (phase == phPreProcess && !(p->options & ofPreProcess)) return;
        if (phase == phPostProcess && !(p->options & ofPostProcess)) return;
        if (event.what & p->eventMask) p->handleEvent(event);
    };
    if (event.what & focusedEvents) {
        phase = phPreProcess;
        for (TView* v : std::vector<TView*>(views_)) {
            if (event.what == evNothing) break;
            doHandle(v);
        }
        phase = phFocused;
        if (event.what != evNothing) doHandle(current);
        phase = phPostProcess;
        for (TView* v : std::vector<TView*>(views_)) {
            if (event.what == evNothing) break;
            doHandle(v);
        }
        phase = phFocused;
    } else {
        phase = phFocused;
        if (event.what & positionalEvents) {
            // Only the top view under the mouse is asked, even if it leaves the event unhandled.
            // Leaving the loop at once also means the iterator is not used after a handler has
            // changed the list.
            for (auto it = views_.rbegin(); it != views_.rend(); ++it)
                if ((*it)->containsMouse(event)) {
                    doHandle(*it);
                    break;
                }
        } else if (event.what != evNothing) {
            // Handlers may insert or remove views, so the loop runs over a copy of the list.
            for (TView* v : std::vector<TView*>(views_)) {
                if (event.what == evNothing) break;
                // A view removed by an earlier handler is left out.
                if (indexOf(v) >= 0) doHandle(v);
            }
        }
    }
}

void TGroup::setState(ushort aState, bool enable) {
    TView::setState(aState, enable);
    if (aState & (sfActive | sfDragging)) {
        lock();
        for (TView* v : std::vector<TView*>(views_))
            v->setState(aState & (sfActive | sfDragging), enable);
        unlock();
    }
    // Active and dragging reach every subview, but the focus follows only the current one.
    if ((aState & sfFocused) && current != nullptr) current->setState(sfFocused, enable);
}

bool TGroup::valid(ushort command) {
    // Giving up the focus concerns the current view alone, and only if it asks for validation. For
    // other commands the first view that refuses stops the check.
    if (command == cmReleasedFocus) {
        if (current != nullptr && (current->options & ofValidate)) return current->valid(command);
        return true;
    }
    return firstThat([command](TView* v) { return !v->valid(command); }) == nullptr;
}

// The inner loop runs until endModal() sets endState. If valid() refuses that command, endState is
// cleared and the loop goes on.
ushort TGroup::execute() {
    do {
        endState = 0;
        do {
            TEvent e;
            getEvent(e);
            handleEvent(e);
            if (e.what != evNothing) eventError(e);
        } while (endState == 0);
    } while (!valid(endState));
    return endState;
}

ushort TGroup::execView(TView* p) {
    if (p == nullptr) return cmCancel;
    const ushort saveOptions = p->options;
    TGroup* saveOwner = p->owner;
    TView* saveTopView = exchangeTopView(p);
    TView* saveCurrent = current;
    TCommandSet saveCommands;
    getCommands(saveCommands);
    // While p is modal, findNext() and resetCurrent() of this group pass over it. The saved
    // options come back at the end.
    p->options &= static_cast<ushort>(~ofSelectable);
    p->setState(sfModal, true);
    setCurrent(p, enterSelect);
    if (saveOwner == nullptr) insert(p);
    const ushort retval = p->execute();
    // Only a view inserted here is taken out again. It is not deleted, so it stays with the
    // caller, who can still read its data.
    if (saveOwner == nullptr) remove(p);
    setCurrent(saveCurrent, leaveSelect);
    p->setState(sfModal, false);
    p->options = saveOptions;
    exchangeTopView(saveTopView);
    setCommands(saveCommands);
    return retval;
}

void TGroup::endModal(ushort command) {
    if (state & sfModal)
        endState = command;
    else
        TView::endModal(command);
}

void TGroup::eventError(TEvent& event) {
    if (owner != nullptr) owner->eventError(event);
}

ushort TGroup::getHelpCtx() {
    ushort h = hcNoContext;
    if (current != nullptr) h = current->getHelpCtx();
    if (h == hcNoContext) h = TView::getHelpCtx();
    return h;
}

ushort TGroup::dataSize() {
    ushort n = 0;
    for (TView* v : views_) n = static_cast<ushort>(n + v->dataSize());
    return n;
}

// The record holds the subviews' data in insertion order with no padding: after an input line with
// maxLen 10, which takes 41 bytes, the next view starts at offset 41. Changing the insertion order
// changes the layout, for setData() too.
void TGroup::getData(void* rec) {
    auto* p = static_cast<char*>(rec);
    for (TView* v : views_) {
        v->getData(p);
        p += v->dataSize();
    }
}

void TGroup::setData(void* rec) {
    auto* p = static_cast<char*>(rec);
    for (TView* v : views_) {
        v->setData(p);
        p += v->dataSize();
    }
}

}  // namespace tui
