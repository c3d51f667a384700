// A millisecond deadline on the monotonic clock.
#pragma once

#include <cstdint>

namespace sork {

// Milliseconds of the monotonic clock, wrapping at 2^32.
std::uint32_t TickCount();

class TIMER {
public:
    explicit TIMER(std::int32_t durationMs) : duration_(durationMs) { Start(); }

    void Start();
    // True at or past the deadline; holds across the wrap of the tick count.
    bool Expired() const;
    // Milliseconds since Start.
    std::int32_t Elapsed() const;

private:
    std::uint32_t Span() const;

    std::int32_t duration_;
    std::uint32_t deadline_ = 0;
};

}  // namespace sork
