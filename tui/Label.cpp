/*
 * Passes a mouse press or hot key on to the linked view, and switches to a second color pair while
 * that view has the focus.
 */
#include "tui/Label.h"

#include "tui/Group.h"
#include "tui/Keys.h"
#include "tui/Text.h"

namespace tui {

TLabel::TLabel(const TRect& bounds, std::string_view aText, TView* aLink)
    : TStaticText(bounds, aText), link(aLink) {
    // Keys arrive here both before and after the focused view gets them; handleEvent accepts the
    // bare hot letter only in the later pass, so typing in an input field comes first.
    options |= ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
}

TPalette& TLabel::getPalette() const {
    static TPalette palette("\x07\x08\x09\x09");
    return palette;
}

void TLabel::draw() {
    const ushort color = light ? getColor(0x0402) : getColor(0x0301);
    TDrawBuffer b;
    b.moveChar(0, U' ', color, size.x);
    b.moveCStr(1, text, color);
    writeLine(0, 0, size.x, 1, b);
}

void TLabel::handleEvent(TEvent& event) {
    TStaticText::handleEvent(event);
    auto focusLink = [&]() {
        if (link != nullptr && (link->options & ofSelectable)) link->focus();
        clearEvent(event);
    };
    if (event.what == evMouseDown) {
        focusLink();
    } else if (event.what == evKeyDown) {
        const bool letterAlone = owner != nullptr && owner->phase == phPostProcess;
        if (isHotKey(event.keyDown, hotKey(text), letterAlone)) focusLink();
    } else if (event.what == evBroadcast && (event.message.command == cmReceivedFocus ||
                                             event.message.command == cmReleasedFocus)) {
        // The answer comes from the link's own state, not the broadcast's sender, so focus moves
        // between other views cause no redraw.
        const bool l = link != nullptr && (link->state & sfFocused);
        if (l != light) {
            light = l;
            drawView();
        }
    }
}

}  // namespace tui
