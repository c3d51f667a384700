// TIMER: a millisecond deadline on the monotonic clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "protocol/Timer.h"

namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

TEST(Timer, ZeroDurationIsExpiredAtOnceAndElapsedCounts) {
    // "Right after Start" is bounded by the time the test itself measured around it, so a
    // scheduler that takes the processor in between cannot fail the test.
    auto start = Clock::now();
    sork::TIMER zero(0);
    EXPECT_TRUE(zero.Expired());
    EXPECT_GE(zero.Elapsed(), 0);
    EXPECT_LE(zero.Elapsed(), MsSince(start) + 1);
    start = Clock::now();
    sork::TIMER later(60000);
    EXPECT_FALSE(later.Expired());
    EXPECT_GE(later.Elapsed(), 0);
    EXPECT_LE(later.Elapsed(), MsSince(start) + 1);
    sork::TIMER shortOne(200);
    std::this_thread::sleep_for(std::chrono::milliseconds(210));
    EXPECT_TRUE(shortOne.Expired());
    EXPECT_GE(shortOne.Elapsed(), 200);
    start = Clock::now();
    shortOne.Start();
    const bool expired = shortOne.Expired();
    if (MsSince(start) < 200) {
        EXPECT_FALSE(expired);
    }
    sork::TIMER negative(-5);
    EXPECT_TRUE(negative.Expired());
    // The most negative duration is no deadline half the tick range ahead.
    start = Clock::now();
    sork::TIMER lowest(INT32_MIN);
    EXPECT_TRUE(lowest.Expired());
    EXPECT_GE(lowest.Elapsed(), 0);
    EXPECT_LE(lowest.Elapsed(), MsSince(start) + 1);
}

}  // namespace
