// A view made of subviews. Subviews are kept in insertion order; a later view lies over the
// earlier ones, and Tab walks them in insertion order.
#pragma once

#include <vector>

#include "tui/View.h"

namespace tui {

enum selectMode { normalSelect, enterSelect, leaveSelect };
enum phaseType { phFocused, phPreProcess, phPostProcess };

class TGroup : public TView {
public:
    explicit TGroup(const TRect& bounds);
    // Destroys the subviews still inserted.
    ~TGroup() override;

    // Inserts p over every other subview (centred first when its options ask for it); the group
    // owns it from now on.
    void insert(TView* p);
    // Inserts p directly over target (target == nullptr: below every subview). In insertion
    // (Tab) order p then follows target.
    void insertBefore(TView* p, TView* target);
    // Takes p out without destroying it.
    void remove(TView* p);
    // Removes and deletes p.
    void destroy(TView* p);

    // Subviews in insertion order (bottom first).
    const std::vector<TView*>& subViews() const { return views_; }
    TView* first() const;  // the last inserted, top view
    int indexOf(const TView* p) const;
    TView* at(int index) const;

    // Calls func for every subview in insertion order.
    template <typename F>
    void forEach(F func) {
        std::vector<TView*> copy = views_;
        for (TView* v : copy) func(v);
    }
    void forEach(void (*func)(TView*, void*), void* args);
    // The first subview in insertion order for which test is true.
    template <typename F>
    TView* firstThat(F test) const {
        for (TView* v : views_)
            if (test(v)) return v;
        return nullptr;
    }
    TView* firstThat(bool (*func)(TView*, void*), void* args) const;

    // Focus and selection. selectNext(false) selects the next selectable view in insertion order
    // (what Tab does), selectNext(true) the previous one (Shift+Tab).
    void setCurrent(TView* p, selectMode mode);
    void selectNext(bool forwards);
    bool focusNext(bool forwards);
    // Makes current the first inserted view when it can be selected, otherwise the last inserted
    // one that can: inserting controls into a window (whose frame comes first) thus leaves the
    // last of them current, and selectNext(false) then goes to the first.
    void resetCurrent();

    void draw() override;
    void redraw();
    void changeBounds(const TRect& bounds) override;
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, bool enable) override;
    bool valid(ushort command) override;
    ushort execute() override;
    // Runs p modally: inserts it when it has no owner, selects it, runs its event loop and
    // removes it again; returns the command that ended it.
    ushort execView(TView* p);
    void endModal(ushort command) override;
    void eventError(TEvent& event) override;
    ushort getHelpCtx() override;
    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(void* rec) override;
    void lock() { ++lockFlag; }
    void unlock();

    TView* current = nullptr;
    phaseType phase = phFocused;
    ushort endState = 0;
    TRect clip;
    uchar lockFlag = 0;

protected:
    // Draws every subview that lies over the rectangle (owner coordinates) after view below.
    void redrawAbove(const TView* below, const TRect& area);
    friend class TView;

private:
    TView* findNext(bool forwards) const;
    std::vector<TView*> views_;
};

}  // namespace tui
