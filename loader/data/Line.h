// The two-point line the kind-4 resampling interpolates on. The points, the slope and the intercept
// are 32-bit floats, as the unit's tables were always computed; the value is taken in extended
// precision and truncated toward zero, so the tables come out the same to the litre.
#pragma once

#include <cstdint>

namespace zemtab {

class Line {
public:
    // Stores the points (as 32-bit floats) and computes slope and intercept unless x1 equals x2.
    // Returns whether the line is valid.
    bool Set(double y1, double x1, double y2, double x2);
    // x·slope + intercept in extended precision.
    long double Value(long double x) const;
    // Value(x) truncated toward zero, held to the 32-bit range.
    std::int32_t ValueAt(std::int32_t x) const;

    bool Invalid() const { return invalid_; }
    float Slope() const { return slope_; }

private:
    float y1_ = 0, x1_ = 0;
    float y2_ = 0, x2_ = 0;
    float slope_ = 0, intercept_ = 0;
    bool invalid_ = true;
};

}  // namespace zemtab
