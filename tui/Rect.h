// A rectangle of cells: a is the top-left corner (inside), b the bottom-right corner (outside).
#pragma once

#include <algorithm>

#include "tui/Point.h"

namespace tui {

class TRect {
public:
    TPoint a;
    TPoint b;

    TRect() = default;
    TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
    TRect(TPoint p1, TPoint p2) : a(p1), b(p2) {}

    TRect& move(int dx, int dy) {
        a.x += dx;
        a.y += dy;
        b.x += dx;
        b.y += dy;
        return *this;
    }
    TRect& grow(int dx, int dy) {
        a.x -= dx;
        a.y -= dy;
        b.x += dx;
        b.y += dy;
        return *this;
    }
    // Shrinks to the common part of both rectangles.
    TRect& intersect(const TRect& r) {
        a.x = std::max(a.x, r.a.x);
        a.y = std::max(a.y, r.a.y);
        b.x = std::min(b.x, r.b.x);
        b.y = std::min(b.y, r.b.y);
        return *this;
    }
    // Grows to the smallest rectangle holding both.
    TRect& Union(const TRect& r) {
        a.x = std::min(a.x, r.a.x);
        a.y = std::min(a.y, r.a.y);
        b.x = std::max(b.x, r.b.x);
        b.y = std::max(b.y, r.b.y);
        return *this;
    }
    bool contains(const TPoint& p) const {
        return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y;
    }
    bool isEmpty() const { return a.x >= b.x || a.y >= b.y; }
    friend bool operator==(const TRect& r, const TRect& s) = default;
};

}  // namespace tui
