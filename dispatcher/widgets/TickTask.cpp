#include "dispatcher/widgets/TickTask.h"

#include <chrono>

namespace kordo {

TTickTaskList tickTasks;

std::int32_t TickCount() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<std::int32_t>(ms / kTickMs);
}

TTickTimer::TTickTimer(std::int32_t milliseconds) : period_(milliseconds / kTickMs) {
    start();
}

void TTickTimer::start() {
    deadline_ = TickCount() + period_;
}

bool TTickTimer::running() const {
    return TickCount() < deadline_;
}

namespace {

int indexOfTask(const TTickTask* task) {
    for (int i = 0; i < tickTasks.count; ++i) {
        if (tickTasks.tasks[i] == task) return i;
    }
    return -1;
}

}  // namespace

int registerTickTask(TTickTask* task) {
    if (tickTasks.count >= TTickTaskList::kCapacity) return 0;
    tickTasks.tasks[tickTasks.count++] = task;
    return 1;
}

void unregisterTickTask(TTickTask* task) {
    const int at = indexOfTask(task);
    if (at < 0) return;
    for (int i = at; i + 1 < tickTasks.count; ++i) tickTasks.tasks[i] = tickTasks.tasks[i + 1];
    tickTasks.tasks[--tickTasks.count] = nullptr;
}

void runTickTasks() {
    int i = 0;
    while (i < tickTasks.count) {
        TTickTask* task = tickTasks.tasks[i];
        if (task->countdown != 0 && --task->countdown != 0) {
            ++i;
            continue;
        }
        if (task->busy != 0) {
            ++i;
            continue;
        }
        task->countdown = task->period;
        ++task->busy;
        task->tick();
        --task->busy;
        // The tick may have changed the list (a nested modal loop runs tasks too): go on after
        // wherever this task stands now.
        const int at = indexOfTask(task);
        if (at < 0) continue;  // it left the list; the next entry moved into place i
        if (task->oneShot != 0) {
            unregisterTickTask(task);
            i = at;
        } else {
            i = at + 1;
        }
    }
}

}  // namespace kordo
