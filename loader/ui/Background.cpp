/*
 * Moves a long operation off the window's thread. The caller waits in a nested event loop, not a
 * blocking join, so timers and queued calls still run until the worker's queued quit arrives. The
 * worker reports bytes through two atomics, which Percent turns into a figure for the window.
 */
#include "loader/ui/Background.h"

#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <thread>

namespace zemtab::ui {

void BlockProgress::BytesMoved(std::uint32_t done, std::uint32_t total) {
    total_.store(total, std::memory_order_relaxed);
    done_.store(done, std::memory_order_relaxed);
}

void BlockProgress::Reset() {
    done_.store(0, std::memory_order_relaxed);
    total_.store(0, std::memory_order_relaxed);
}

int BlockProgress::Percent() const {
    const std::uint64_t total = total_.load(std::memory_order_relaxed);
    const std::uint64_t done = done_.load(std::memory_order_relaxed);
    if (total == 0) return 0;
    // The two counters are read separately and may belong to different blocks, so done is capped
    // at total and the result stays within 100.
    return static_cast<int>(std::min<std::uint64_t>(done, total) * 100 / total);
}

void RunInBackground(const std::function<void()>& work, const std::function<void()>& tick,
                     int tickMs) {
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(tickMs);
    if (tick) QObject::connect(&timer, &QTimer::timeout, &loop, tick);
    timer.start();

    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued behind whatever the work posted to the window's thread (traffic lines), so
        // those are all in when the loop ends.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    // After the join, failure can be read without a lock.
    worker.join();
    timer.stop();
    if (tick) tick();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace zemtab::ui
