// A point on the screen or in a view: column x, row y.
#pragma once

namespace tui {

class TPoint {
public:
    int x = 0;
    int y = 0;

    TPoint& operator+=(const TPoint& p) {
        x += p.x;
        y += p.y;
        return *this;
    }
    TPoint& operator-=(const TPoint& p) {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    friend TPoint operator+(TPoint a, const TPoint& b) { return a += b; }
    friend TPoint operator-(TPoint a, const TPoint& b) { return a -= b; }
    friend bool operator==(const TPoint& a, const TPoint& b) = default;
};

}  // namespace tui
