#include "tui/MenuView.h"

#include "tui/Group.h"
#include "tui/Keys.h"
#include "tui/Menu.h"
#include "tui/MenuBox.h"
#include "tui/Text.h"

namespace tui {

TMenuView::TMenuView(const TRect& bounds, TMenu* aMenu, TMenuView* aParent)
    : TView(bounds), parentMenu(aParent), menu(aMenu) {
    // handleEvent needs broadcasts to hear cmCommandSetChanged and bring the disabled marks up to
    // date.
    eventMask |= evBroadcast;
}

TPalette& TMenuView::getPalette() const {
    static TPalette palette("\x02\x03\x04\x05\x06\x07");
    return palette;
}

// There is no layout at this level, so the rectangle is empty and trackMouse finds no item unless
// a subclass overrides this.
TRect TMenuView::getItemRect(TMenuItem*) {
    return TRect(0, 0, 0, 0);
}

TMenuView* TMenuView::topMenu() {
    TMenuView* p = this;
    while (p->parentMenu != nullptr) p = p->parentMenu;
    return p;
}

// Wraps from the last item to the first. It can land on a separator, so execute() repeats the call
// until it is past it.
void TMenuView::nextItem() {
    current = current->next;
    if (current == nullptr) current = menu->items;
}

void TMenuView::prevItem() {
    // A null target lets the walk run to the last item, which gives the wrap: in a list A, B, C it
    // goes from A to C, but from C to B.
    TMenuItem* p = current == menu->items ? nullptr : current;
    TMenuItem* q = menu->items;
    while (q->next != p) q = q->next;
    current = q;
}

// Leaves current null when the mouse is over no item. mouseActive is set but not reset here, so it
// tells execute() that an item has been touched since the menu opened.
void TMenuView::trackMouse(TEvent& e, bool& mouseActive) {
    const TPoint mouse = makeLocal(e.mouse.where);
    for (current = menu->items; current != nullptr; current = current->next) {
        if (getItemRect(current).contains(mouse)) {
            mouseActive = true;
            return;
        }
    }
}

// True over the menu bar title this box hangs from. A bar is recognised by its height of one row,
// so a box opened from another box gets false.
bool TMenuView::mouseInOwner(TEvent& e) {
    if (parentMenu == nullptr || parentMenu->size.y != 1 || parentMenu->current == nullptr)
        return false;
    const TPoint mouse = parentMenu->makeLocal(e.mouse.where);
    return parentMenu->getItemRect(parentMenu->current).contains(mouse);
}

bool TMenuView::mouseInMenus(TEvent& e) {
    TMenuView* p = parentMenu;
    while (p != nullptr && !p->mouseInView(e.mouse.where)) p = p->parentMenu;
    return p != nullptr;
}

TMenuItem* TMenuView::findItem(char32_t ch) {
    // Callers pass 0 when a key has no Alt character; it must not match an item without a marked
    // letter.
    if (menu == nullptr || ch == 0) return nullptr;
    ch = toUpper(ch);
    for (TMenuItem* p = menu->items; p != nullptr; p = p->next)
        if (!p->isSeparator() && !p->disabled && tui::hotKey(p->name) == ch) return p;
    return nullptr;
}

// Searches depth first in list order, so the first match wins. Separators and disabled commands
// are passed over.
TMenuItem* TMenuView::findHotKey(TMenuItem* p, ushort keyCode) {
    for (; p != nullptr; p = p->next) {
        if (p->isSeparator()) continue;
        if (p->command == 0) {
            if (p->subMenu != nullptr) {
                if (TMenuItem* t = findHotKey(p->subMenu->items, keyCode)) return t;
            }
        } else if (!p->disabled && p->keyCode != kbNoKey && p->keyCode == keyCode) {
            return p;
        }
    }
    return nullptr;
}

TMenuItem* TMenuView::hotKey(ushort keyCode) {
    return menu != nullptr ? findHotKey(menu->items, keyCode) : nullptr;
}

TMenuView* TMenuView::newSubView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu) {
    return new TMenuBox(bounds, aMenu, aParentMenu);
}

TMenuItem* TMenuView::defaultItem() const {
    return menu->deflt != nullptr ? menu->deflt : menu->items;
}

void TMenuView::step(bool forward) {
    TMenuItem* const start = current;
    do {
        if (forward)
            nextItem();
        else
            prevItem();
    } while (current->isSeparator() && current != start);
}

TMenuView::Action TMenuView::mouseDown(Run& run) {
    if (!mouseInView(run.event.mouse.where) && !mouseInOwner(run.event)) return Action::Return;
    trackMouse(run.event, run.mouseActive);
    if (size.y == 1) run.autoSelect = true;
    return Action::Nothing;
}

TMenuView::Action TMenuView::mouseUp(Run& run) {
    trackMouse(run.event, run.mouseActive);
    if (mouseInOwner(run.event)) {
        current = menu->deflt;
    } else if (current != nullptr && !current->isSeparator()) {
        return Action::Select;
    } else if (run.mouseActive) {
        return Action::Return;
    } else {
        current = defaultItem();
    }
    return Action::Nothing;
}

TMenuView::Action TMenuView::mouseMove(Run& run) {
    if (run.event.mouse.buttons == 0) return Action::Nothing;
    trackMouse(run.event, run.mouseActive);
    // Dragged onto a menu this one was opened from: that menu takes over.
    const bool here = mouseInView(run.event.mouse.where) || mouseInOwner(run.event);
    return !here && mouseInMenus(run.event) ? Action::Return : Action::Nothing;
}

TMenuView::Action TMenuView::upOrDown(ushort key, Run& run) {
    if (size.y != 1) {
        step(key == kbDown);
    } else if (key == kbDown) {
        run.autoSelect = true;
    }
    return Action::Nothing;
}

TMenuView::Action TMenuView::leftOrRight(ushort key) {
    // In a box the bar above moves to its neighbour.
    if (parentMenu != nullptr) return Action::Return;
    step(key == kbRight);
    return Action::Nothing;
}

void TMenuView::homeOrEnd(ushort key) {
    if (size.y == 1) return;
    current = menu->items;
    if (key == kbEnd) step(false);
}

// A letter: an item of this menu by its hot letter, with Alt an item of the bar; else an item's
// hot key anywhere in the menus.
TMenuView::Action TMenuView::letter(Run& run) {
    const KeyDownEvent& key = run.event.keyDown;
    TMenuView* target = this;
    char32_t ch = altCharOf(key);
    if (ch == 0)
        ch = key.ch;
    else
        target = topMenu();
    TMenuItem* p = target->findItem(ch);
    if (p == nullptr && (key.controlKeyState & kbAltShift)) p = target->findItem(key.ch);
    if (p == nullptr) {
        p = topMenu()->hotKey(key.keyCode);
        if (p == nullptr || !commandEnabled(p->command)) return Action::Nothing;
        run.result = p->command;
        return Action::Return;
    }
    if (target == this) {
        if (size.y == 1) run.autoSelect = true;
        current = p;
        return Action::Select;
    }
    // Another item of the bar: this box closes and the bar takes the key again.
    if (parentMenu != target || parentMenu->current != p) return Action::Return;
    return Action::Nothing;
}

TMenuView::Action TMenuView::keyDown(Run& run) {
    const ushort key = ctrlToArrow(run.event.keyDown.keyCode);
    if (current == nullptr) current = defaultItem();
    switch (key) {
        case kbUp:
        case kbDown: return upOrDown(key, run);
        case kbLeft:
        case kbRight: return leftOrRight(key);
        case kbHome:
        case kbEnd: homeOrEnd(key); return Action::Nothing;
        case kbEnter:
            if (size.y == 1) run.autoSelect = true;
            return Action::Select;
        case kbEsc:
            // Esc in a box under the menu bar closes the bar as well.
            if (parentMenu == nullptr || parentMenu->size.y != 1) clearEvent(run.event);
            return Action::Return;
        default: return letter(run);
    }
}

TMenuView::Action TMenuView::command(Run& run) {
    if (run.event.message.command != cmMenu) return Action::Return;
    run.autoSelect = false;
    return parentMenu != nullptr ? Action::Return : Action::Nothing;
}

void TMenuView::selectCurrent(Action action, Run& run) {
    if (current == nullptr || current->isSeparator()) return;
    if (current->command != 0) {
        if (action == Action::Select) run.result = current->command;
        return;
    }
    if (current->subMenu == nullptr || owner == nullptr) return;
    // The box takes the mouse event that opened it, to follow the drag.
    if (run.event.what & (evMouseDown | evMouseMove)) putEvent(run.event);
    TRect r = getItemRect(current);
    r.a.x += origin.x;
    r.a.y = r.b.y + origin.y;
    r.b = owner->size;
    if (size.y == 1) --r.a.x;
    TMenuView* box = topMenu()->newSubView(r, current->subMenu, this);
    run.result = owner->execView(box);
    delete box;
}

TMenuView::Action TMenuView::handle(Run& run) {
    switch (run.event.what) {
        case evMouseDown: return mouseDown(run);
        case evMouseUp: return mouseUp(run);
        case evMouseMove: return mouseMove(run);
        case evKeyDown: return keyDown(run);
        case evCommand: return command(run);
        default: return Action::Nothing;
    }
}

// What an action does to the current item, then whether a command chosen now ends the run.
TMenuView::Action TMenuView::act(Action action, Run& run) {
    if (action == Action::Select || (action == Action::Nothing && run.autoSelect))
        selectCurrent(action, run);
    if (run.result != 0 && commandEnabled(run.result)) {
        clearEvent(run.event);
        return Action::Return;
    }
    run.result = 0;
    return action;
}

// The event that ended the run goes back to the menu above (a command to the program), and the
// item used last is kept for the next run.
void TMenuView::endRun(Run& run) {
    if (run.event.what != evNothing && (parentMenu != nullptr || run.event.what == evCommand))
        putEvent(run.event);
    if (current != nullptr) {
        menu->deflt = current;
        current = nullptr;
        drawView();
    }
}

ushort TMenuView::execute() {
    if (menu == nullptr || menu->items == nullptr) return 0;
    Run run;
    current = defaultItem();
    TMenuItem* itemShown = current;
    drawView();
    Action action = Action::Nothing;
    do {
        getEvent(run.event);
        action = handle(run);
        if (itemShown != current) {
            itemShown = current;
            drawView();
        }
        action = act(action, run);
    } while (action != Action::Return);
    endRun(run);
    return run.result;
}

ushort TMenuView::getHelpCtx() {
    TMenuView* c = this;
    // An item without a help context of its own takes that of the nearest parent level that has
    // one.
    while (c != nullptr && (c->current == nullptr || c->current->helpCtx == hcNoContext ||
                            c->current->isSeparator()))
        c = c->parentMenu;
    return c != nullptr ? c->current->helpCtx : hcNoContext;
}

bool TMenuView::updateMenu(TMenu* aMenu) {
    bool res = false;
    if (aMenu == nullptr) return false;
    for (TMenuItem* p = aMenu->items; p != nullptr; p = p->next) {
        if (p->isSeparator()) continue;
        if (p->command == 0) {
            // The result is gathered without leaving early, since the remaining submenus must be
            // updated too.
            if (updateMenu(p->subMenu)) res = true;
        } else {
            const bool enabled = commandEnabled(p->command);
            // Equal values mean the mark is out of step: disabled true while the command is
            // enabled must become false.
            if (p->disabled == enabled) {
                p->disabled = !enabled;
                res = true;
            }
        }
    }
    return res;
}

void TMenuView::doSelect(TEvent& event) {
    // Put back first, so that execute() reads the very event that started the menu and acts on it.
    putEvent(event);
    event.message.command = owner != nullptr ? owner->execView(this) : 0;
    if (event.message.command != 0 && commandEnabled(event.message.command)) {
        event.what = evCommand;
        event.message.infoPtr = nullptr;
        putEvent(event);
    }
    clearEvent(event);
}

void TMenuView::handleEvent(TEvent& event) {
    if (menu == nullptr) return;
    switch (event.what) {
        case evMouseDown: doSelect(event); break;
        case evKeyDown: {
            const bool alt = (event.keyDown.controlKeyState & kbAltShift) != 0;
            if (findItem(altCharOf(event.keyDown)) != nullptr ||
                (alt && findItem(event.keyDown.ch) != nullptr)) {
                doSelect(event);
            } else {
                // A hot key sends its command without running the menu at all.
                TMenuItem* p = hotKey(event.keyDown.keyCode);
                if (p != nullptr && commandEnabled(p->command)) {
                    event.what = evCommand;
                    event.message.command = p->command;
                    event.message.infoPtr = nullptr;
                    putEvent(event);
                    clearEvent(event);
                }
            }
            break;
        }
        case evCommand:
            if (event.message.command == cmMenu) doSelect(event);
            break;
        case evBroadcast:
            if (event.message.command == cmCommandSetChanged && updateMenu(menu)) drawView();
            break;
        default: break;
    }
}

}  // namespace tui
