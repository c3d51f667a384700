#include "protocol/Timer.h"

#include <chrono>

namespace sork {

std::uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::uint32_t TIMER::Span() const {
    // A duration below 0 is a deadline already passed; taken as it stands, the most negative one
    // would lie half the tick range ahead and not pass for 24 days.
    return duration_ > 0 ? static_cast<std::uint32_t>(duration_) : 0;
}

void TIMER::Start() {
    deadline_ = TickCount() + Span();
}

bool TIMER::Expired() const {
    // The difference, read as signed, stays right when the tick count wraps between Start and now.
    return static_cast<std::int32_t>(TickCount() - deadline_) >= 0;
}

std::int32_t TIMER::Elapsed() const {
    return static_cast<std::int32_t>(TickCount() + Span() - deadline_);
}

}  // namespace sork
