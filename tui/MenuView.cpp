/*
 * Runs a tree of menus modally, one nested execute() per open level, and boils it down to a single
 * command or 0. handleEvent starts the top level through doSelect; execute() opens a submenu as a
 * new view in the same owner and waits for its result. The levels are tied together by parentMenu,
 * by the highlighted item in current, and by the event queue, through which a closing box hands an
 * event it could not use back to its parent.
 */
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

ushort TMenuView::execute() {
    enum class Action { Nothing, Select, Return };
    if (menu == nullptr || menu->items == nullptr) return 0;
    bool autoSelect = false;
    bool mouseActive = false;
    ushort result = 0;
    TMenuItem* itemShown = nullptr;
    Action action;
    TEvent e;
    // The menu reopens on the item remembered when it last closed, or else on the first one.
    current = menu->deflt != nullptr ? menu->deflt : menu->items;
    itemShown = current;
    drawView();
    do {
        action = Action::Nothing;
        getEvent(e);
        switch (e.what) {
            case evMouseDown:
                if (mouseInView(e.mouse.where) || mouseInOwner(e)) {
                    trackMouse(e, mouseActive);
                    if (size.y == 1) autoSelect = true;
                } else {
                    // The press is put back after the loop if there is a parent, which then judges
                    // it against its own area.
                    action = Action::Return;
                }
                break;
            case evMouseUp:
                trackMouse(e, mouseActive);
                if (mouseInOwner(e)) {
                    // Letting go on the title that opened the box keeps the box open, with its
                    // default item highlighted.
                    current = menu->deflt;
                } else if (current != nullptr && !current->isSeparator()) {
                    action = Action::Select;
                } else if (mouseActive) {
                    action = Action::Return;
                } else {
                    current = menu->deflt != nullptr ? menu->deflt : menu->items;
                }
                break;
            case evMouseMove:
                if (e.mouse.buttons != 0) {
                    trackMouse(e, mouseActive);
                    // Dragging onto another open level closes this one; the move is put back so
                    // that the parent can follow the mouse.
                    if (!(mouseInView(e.mouse.where) || mouseInOwner(e)) && mouseInMenus(e))
                        action = Action::Return;
                }
                break;
            case evKeyDown: {
                const ushort key = ctrlToArrow(e.keyDown.keyCode);
                // Mouse tracking may have left no item highlighted, and the steps below follow
                // current without a test.
                if (current == nullptr)
                    current = menu->deflt != nullptr ? menu->deflt : menu->items;
                switch (key) {
                    case kbUp:
                    case kbDown:
                        if (size.y != 1) {
                            do {
                                if (key == kbDown)
                                    nextItem();
                                else
                                    prevItem();
                            } while (current->isSeparator());
                        } else if (key == kbDown) {
                            // On a bar, Down opens the box of the current item: autoSelect does it
                            // below although action stays Nothing.
                            autoSelect = true;
                        }
                        break;
                    case kbLeft:
                    case kbRight:
                        if (parentMenu == nullptr) {
                            do {
                                if (key == kbRight)
                                    nextItem();
                                else
                                    prevItem();
                            } while (current->isSeparator());
                        } else {
                            // The arrow key is put back for the parent. With a box open under a
                            // bar, Right closes the box, the bar moves to the next title, and its
                            // autoSelect, still true, opens the box there.
                            action = Action::Return;
                        }
                        break;
                    case kbHome:
                    case kbEnd:
                        if (size.y != 1) {
                            current = menu->items;
                            if (key == kbEnd) {
                                // Stepping back from the first item wraps to the last; the loop
                                // goes on if that is a separator.
                                do {
                                    prevItem();
                                } while (current->isSeparator());
                            }
                        }
                        break;
                    case kbEnter:
                        if (size.y == 1) autoSelect = true;
                        action = Action::Select;
                        break;
                    case kbEsc:
                        action = Action::Return;
                        // Esc in a box under the menu bar closes the bar as well.
                        if (parentMenu == nullptr || parentMenu->size.y != 1) clearEvent(e);
                        break;
                    default: {
                        // A plain letter is looked up in this menu, an Alt letter in the top menu,
                        // so Alt can switch to another title while a box is open.
                        TMenuView* target = this;
                        char32_t ch = altCharOf(e.keyDown);
                        if (ch == 0)
                            ch = e.keyDown.ch;
                        else
                            target = topMenu();
                        TMenuItem* p = target->findItem(ch);
                        if (p == nullptr && (e.keyDown.controlKeyState & kbAltShift))
                            p = target->findItem(e.keyDown.ch);
                        if (p == nullptr) {
                            // A key that names no item may still be a hot key anywhere in the
                            // tree, so the search starts from the top menu.
                            p = topMenu()->hotKey(e.keyDown.keyCode);
                            if (p != nullptr && commandEnabled(p->command)) {
                                result = p->command;
                                action = Action::Return;
                            }
                        } else if (target == this) {
                            if (size.y == 1) autoSelect = true;
                            action = Action::Select;
                            current = p;
                        } else if (parentMenu != target || parentMenu->current != p) {
                            // The key goes back up to the level that owns the item. If that item's
                            // box is this one, the key is ignored.
                            action = Action::Return;
                        }
                    }
                }
                break;
            }
            case evCommand:
                // cmMenu closes the open boxes level by level and leaves the top menu running with
                // nothing dropped down; any other command ends the menu and is put back for the
                // program.
                if (e.message.command == cmMenu) {
                    autoSelect = false;
                    if (parentMenu != nullptr) action = Action::Return;
                } else {
                    action = Action::Return;
                }
                break;
            default: break;
        }
        if (itemShown != current) {
            itemShown = current;
            drawView();
        }
        if ((action == Action::Select || (action == Action::Nothing && autoSelect)) &&
            current != nullptr && !current->isSeparator()) {
            if (current->command == 0) {
                if (current->subMenu != nullptr && owner != nullptr) {
                    // The new box reads this event first in its own loop, so one press and drag
                    // can go from the title straight into the box.
                    if (e.what & (evMouseDown | evMouseMove)) putEvent(e);
                    TRect r = getItemRect(current);
                    r.a.x += origin.x;
                    // The box starts just below the item, and the owner's size is its limit. For a
                    // bar at (0, 0) and an item at (10, 0) to (16, 1), the corner becomes (10, 1),
                    // then (9, 1) after the shift for a bar.
                    r.a.y = r.b.y + origin.y;
                    r.b = owner->size;
                    if (size.y == 1) --r.a.x;
                    // The top menu makes the boxes for all levels, so overriding newSubView there
                    // is enough. Passing this sets the parentMenu link.
                    TMenuView* target = topMenu()->newSubView(r, current->subMenu, this);
                    result = owner->execView(target);
                    delete target;
                }
            } else if (action == Action::Select) {
                result = current->command;
            }
        }
        // A command from a submenu passes through here at each level and closes them all. A
        // disabled command counts as no choice, and the menu stays open.
        if (result != 0 && commandEnabled(result)) {
            action = Action::Return;
            clearEvent(e);
        } else {
            result = 0;
        }
    } while (action != Action::Return);
    // A box gives its unused event back to the parent; the top menu gives back only commands, so
    // the key or click that closed it is dropped.
    if (e.what != evNothing && (parentMenu != nullptr || e.what == evCommand)) putEvent(e);
    if (current != nullptr) {
        // Remembers the item for the next opening. The null current then marks the menu as no
        // longer active, and the redraw removes the highlight.
        menu->deflt = current;
        current = nullptr;
        drawView();
    }
    return result;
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
