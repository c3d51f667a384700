// The status line on the bottom line: key bindings with their texts for ranges of help contexts.
// Items without text bind a key only. Built as
//   *new TStatusDef(0, 0xFFFF) + *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) + ...
#pragma once

#include <string>

#include "tui/View.h"

namespace tui {

class TStatusItem {
public:
    TStatusItem(std::string_view aText, ushort key, ushort cmd, TStatusItem* aNext = nullptr);
    TStatusItem* next;
    std::string text;
    ushort keyCode;
    ushort command;
};

class TStatusDef {
public:
    TStatusDef(ushort aMin, ushort aMax, TStatusItem* someItems = nullptr,
               TStatusDef* aNext = nullptr);
    TStatusDef* next;
    ushort min;
    ushort max;
    TStatusItem* items;
};

TStatusDef& operator+(TStatusDef& s1, TStatusItem& s2);
TStatusDef& operator+(TStatusDef& s1, TStatusDef& s2);

class TStatusLine : public TView {
public:
    TStatusLine(const TRect& bounds, TStatusDef& aDefs);
    // Destroys the definitions and their items.
    ~TStatusLine() override;

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    virtual const char* hint(ushort aHelpCtx);
    // Follows the help context of the top view.
    void update();

    TStatusItem* items = nullptr;
    TStatusDef* defs;

private:
    void findItems();
    TStatusItem* itemMouseIsIn(TPoint mouse);
    void drawSelect(TStatusItem* selected);
};

}  // namespace tui
