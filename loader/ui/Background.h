// A long device operation runs on a worker thread while the window's thread goes on with its
// event loop: the window keeps painting, the traffic lines reach the memo and the progress bar
// follows the block on the line. The caller disables the window's commands meanwhile, so nothing
// else reaches the link until the operation has ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "protocol/SorkClient.h"

namespace zemtab::ui {

// The bytes moved of the current block, told by the engine from the worker thread and read by
// the window's thread.
class BlockProgress final : public sork::TransferObserver {
public:
    void BytesMoved(std::uint32_t done, std::uint32_t total) override;
    void Reset();
    // How much of the current block has crossed the line, 0 to 100.
    int Percent() const;

private:
    std::atomic<std::uint32_t> done_{0};
    std::atomic<std::uint32_t> total_{0};
};

// Runs work on a worker thread and returns when it has ended, running the calling thread's event
// loop meanwhile; tick runs on the calling thread every tickMs while work runs, and once after.
// An exception thrown by work is thrown again here.
void RunInBackground(const std::function<void()>& work, const std::function<void()>& tick,
                     int tickMs);

}  // namespace zemtab::ui
