/*
 * Fits a line through two points in 32-bit floats and evaluates it in long double. Set must return
 * true before the values mean anything, since a refused pair leaves the earlier slope and
 * intercept in place.
 */
#include "loader/data/Line.h"

#include <cmath>
#include <limits>

namespace zemtab {

bool Line::Set(double y1, double x1, double y2, double x2) {
    y1_ = static_cast<float>(y1);
    x1_ = static_cast<float>(x1);
    y2_ = static_cast<float>(y2);
    x2_ = static_cast<float>(x2);
    // Tested after narrowing, since 16777216 and 16777217 become the same float and the slope
    // would divide by zero.
    invalid_ = x1_ == x2_;
    if (invalid_) return false;
    const long double slope =
        (static_cast<long double>(y2_) - y1_) / (static_cast<long double>(x2_) - x1_);
    slope_ = static_cast<float>(slope);
    intercept_ =
        static_cast<float>(static_cast<long double>(y2_) - static_cast<long double>(slope_) * x2_);
    return true;
}

long double Line::Value(long double x) const {
    return x * static_cast<long double>(slope_) + static_cast<long double>(intercept_);
}

std::int32_t Line::ValueAt(std::int32_t x) const {
    // The negated test below also sends a NaN to the lower edge; converting one to an integer is
    // undefined.
    const long double v = std::trunc(Value(x));
    // A value beyond the 32-bit range (a steep line extended far) is held at its edge.
    if (!(v > std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (v >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

}  // namespace zemtab
