// Periodic work of kordo: tasks run from the application's idle routine once per clock tick of
// 55 ms, and deadlines counted in those ticks.
#pragma once

#include <array>
#include <cstdint>

namespace kordo {

// Milliseconds in one clock tick.
constexpr std::int32_t kTickMs = 55;

// The clock tick count: 55 ms ticks of the monotonic clock. It does not wrap at midnight.
std::int32_t TickCount();

// A deadline in clock ticks.
class TTickTimer {
public:
    // The period is the milliseconds divided by 55, truncated (200 ms gives 3 ticks); starts.
    explicit TTickTimer(std::int32_t milliseconds);
    // Deadline = now + period.
    void start();
    // True while the tick count is below the deadline.
    bool running() const;

    std::int32_t period() const { return period_; }
    std::int32_t deadline() const { return deadline_; }

private:
    std::int32_t period_;
    std::int32_t deadline_ = 0;
};

// A periodic job. tick() runs every period ticks (the first run after the initial countdown); a
// one-shot task leaves the list after its first run.
class TTickTask {
public:
    explicit TTickTask(std::uint16_t aPeriod = 1, bool anOneShot = false)
        : countdown(aPeriod), period(aPeriod), oneShot(anOneShot ? 1 : 0) {}
    virtual ~TTickTask() = default;
    TTickTask(const TTickTask&) = delete;
    TTickTask& operator=(const TTickTask&) = delete;

    virtual void tick() {}

    std::uint16_t countdown;  // ticks still to wait
    std::uint16_t period;     // ticks between runs
    std::uint16_t oneShot;    // non-zero: removed after one run
    std::uint16_t busy = 0;   // non-zero while tick() runs
};

// The registered tasks, live entries 0 .. count - 1 in order of registration.
struct TTickTaskList {
    static constexpr int kCapacity = 5;
    std::array<TTickTask*, kCapacity> tasks{};
    std::uint16_t count = 0;
};

extern TTickTaskList tickTasks;

// Appends the task and returns 1 while fewer than five are registered; 0 and no change otherwise.
int registerTickTask(TTickTask* task);
// Removes the task's entry; later entries move down one place.
void unregisterTickTask(TTickTask* task);
// Runs the due tasks in list order; a task whose tick() is still running further up the call
// chain is skipped.
void runTickTasks();

}  // namespace kordo
