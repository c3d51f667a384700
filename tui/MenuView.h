// The base of the menu bar and the drop-down menu boxes: runs a menu modally and gives back the
// command chosen (0 for none).
#pragma once

#include "tui/View.h"

namespace tui {

class TMenu;
class TMenuItem;
class TMenuBox;

class TMenuView : public TView {
public:
    TMenuView(const TRect& bounds, TMenu* aMenu = nullptr, TMenuView* aParent = nullptr);

    ushort execute() override;
    TMenuItem* findItem(char32_t ch);
    virtual TRect getItemRect(TMenuItem* item);
    ushort getHelpCtx() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    // The item whose hot key is keyCode, in this menu and its submenus.
    TMenuItem* hotKey(ushort keyCode);
    // A drop-down box for a submenu (bounds in the owner's coordinates).
    virtual TMenuView* newSubView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu);
    // True while the menu runs (an item is highlighted or a box is open).
    bool isActive() const { return current != nullptr; }

    TMenuView* parentMenu;
    TMenu* menu;
    TMenuItem* current = nullptr;

protected:
    TMenuView* topMenu();
    bool updateMenu(TMenu* aMenu);
    void doSelect(TEvent& event);

private:
    // What the menu's loop does after an event.
    enum class Action {
        Nothing,  // goes on (a submenu opens by itself where the bar is in auto-select)
        Select,   // opens the current item's submenu or chooses its command
        Return,   // ends this menu's loop
    };
    // The state of one run of execute.
    struct Run {
        TEvent event;
        bool autoSelect = false;   // the bar opens its current item's box by itself
        bool mouseActive = false;  // the mouse has been on an item of this menu
        ushort result = 0;         // the command chosen
    };

    // The event's handler by its kind; one handler per kind.
    Action handle(Run& run);
    Action mouseDown(Run& run);
    Action mouseUp(Run& run);
    Action mouseMove(Run& run);
    Action keyDown(Run& run);
    Action command(Run& run);
    // The keys of keyDown.
    Action upOrDown(ushort key, Run& run);
    Action leftOrRight(ushort key);
    void homeOrEnd(ushort key);
    Action letter(Run& run);
    // What an action does to the current item: a submenu runs as a box, a command is chosen.
    void selectCurrent(Action action, Run& run);
    Action act(Action action, Run& run);
    void endRun(Run& run);

    // The item a run starts on: the one used last, else the first.
    TMenuItem* defaultItem() const;
    void trackMouse(TEvent& e, bool& mouseActive);
    void nextItem();
    void prevItem();
    // The next (or previous) item that is no separator; current stays where every item is one.
    void step(bool forward);
    bool mouseInOwner(TEvent& e);
    bool mouseInMenus(TEvent& e);
    TMenuItem* findHotKey(TMenuItem* p, ushort keyCode);
};

}  // namespace tui
