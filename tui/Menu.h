// Menu descriptions: items (commands, submenus, separator lines) chained into menus. Built with
// new and "+" as in
//   *new TSubMenu("~F~ile", kbAltF) + *new TMenuItem("~O~pen", cmOpen, kbF3, hcNoContext, "F3")
//       + newLine() + *new TMenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt+X")
// A menu owns its items and an item its submenu.
#pragma once

#include <string>

#include "tui/Types.h"

namespace tui {

class TMenu;

class TMenuItem {
public:
    // A command item; keyCode is its hot key (kbNoKey for none), param the key text shown.
    TMenuItem(std::string_view aName, ushort aCommand, ushort aKeyCode,
              ushort aHelpCtx = hcNoContext, std::string_view p = {}, TMenuItem* aNext = nullptr);
    // A submenu item (command 0).
    TMenuItem(std::string_view aName, ushort aKeyCode, TMenu* aSubMenu,
              ushort aHelpCtx = hcNoContext, TMenuItem* aNext = nullptr);
    virtual ~TMenuItem();
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    void append(TMenuItem* aNext);
    // A separator line has an empty name.
    bool isSeparator() const { return name.empty(); }

    TMenuItem* next;
    std::string name;
    ushort command;
    bool disabled;
    ushort keyCode;
    ushort helpCtx;
    std::string param;
    TMenu* subMenu = nullptr;
};

// A separator line.
TMenuItem& newLine();

class TSubMenu : public TMenuItem {
public:
    TSubMenu(std::string_view nm, ushort key, ushort helpCtx = hcNoContext);
};

// Appends an item to the last submenu of the chain s.
TSubMenu& operator+(TSubMenu& s, TMenuItem& i);
// Chains a further submenu after s1.
TSubMenu& operator+(TSubMenu& s1, TSubMenu& s2);

class TMenu {
public:
    TMenu() = default;
    explicit TMenu(TMenuItem& itemList);
    TMenu(TMenuItem& itemList, TMenuItem& theDefault);
    ~TMenu();
    TMenu(const TMenu&) = delete;
    TMenu& operator=(const TMenu&) = delete;

    TMenuItem* items = nullptr;
    TMenuItem* deflt = nullptr;
};

}  // namespace tui
