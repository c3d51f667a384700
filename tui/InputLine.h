// A one-line text editor. The text is UTF-8; positions and maxLen count characters. When the
// line gets the focus its whole text is selected, and typing replaces a selection.
#pragma once

#include <string>

#include "tui/View.h"

namespace tui {

class TInputLine : public TView {
public:
    TInputLine(const TRect& bounds, int aMaxLen);

    // The record is a NUL-terminated UTF-8 text of up to dataSize() bytes.
    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(void* rec) override;
    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void selectAll(bool enable);
    void setState(ushort aState, bool enable) override;
    bool valid(ushort command) override;

    // The text; call setText (or drawView after changing data directly) to show a change.
    void setText(std::string_view text);
    int length() const;  // characters

    std::string data;
    int maxLen;
    int curPos = 0;
    int firstPos = 0;
    int selStart = 0;
    int selEnd = 0;

private:
    bool canScroll(int delta) const;
    void deleteSelect();
    void adjustSelectBlock(int anchor);
    void scrollToCursor();
    int mousePos(const TEvent& event) const;
};

}  // namespace tui
