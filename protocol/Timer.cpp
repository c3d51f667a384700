#include "protocol/Timer.h"

#include <chrono>

namespace sork {

std::uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void TIMER::Start() {
    deadline_ = TickCount() + static_cast<std::uint32_t>(duration_);
}

bool TIMER::Expired() const {
    // The difference, read as signed, stays right when the tick count wraps between Start and now.
    return static_cast<std::int32_t>(TickCount() - deadline_) >= 0;
}

std::int32_t TIMER::Elapsed() const {
    return static_cast<std::int32_t>(TickCount() + static_cast<std::uint32_t>(duration_) -
                                     deadline_);
}

}  // namespace sork
