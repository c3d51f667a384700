// A 32 KB block transfer through the serial port channel over a pseudo-terminal pair, with a unit
// on the far end that answers at full speed. Prints the bytes per second and the CPU time the
// engine spent, per direction.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "protocol/Constants.h"
#include "protocol/KMaster.h"
#include "protocol/Pci.h"
#include "tests/support/Pty.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/UnitBlockSteps.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using kit::test::PeerStep;

// The size must fit the two length bytes UnitSide sends: 32768 is 0x8000, so they are 0x00 and
// 0x80. From 65536 up, the higher bits would be cut off.
constexpr std::uint32_t kBlock = 32 * 1024;
constexpr int kRounds = 5;

// Counts the calling thread only, so CPU time spent in other threads stays out of the figure.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<PeerStep> UnitSide(std::uint8_t direction, const Bytes& block) {
    const Bytes header = {static_cast<std::uint8_t>(block.size() & 0xFF),
                          static_cast<std::uint8_t>(block.size() >> 8), direction, 0};
    return kit::test::UnitBlockSteps(sork::kReadyWord, header, direction, block);
}

// One port and one master serve all rounds of a direction, so opening and setup are not timed. The
// first failure ends the run with false and no figures are printed.
bool Run(std::uint8_t direction) {
    kit::test::PtyPair line;
    sork::PCI pci;
    pci.SetDevicePath(line.SlavePath());
    if (pci.Open() != sork::kOpenOk) return false;
    sork::KMASTER master(&pci, 500);
    master.Setup(&pci, 2000, false);

    Bytes block(kBlock);
    // Since 131 is odd, 256 neighbouring bytes take 256 different values (7, 138, 13, ...), so a
    // dropped or doubled byte shows up in the comparison below.
    for (std::uint32_t i = 0; i < kBlock; ++i) block[i] = static_cast<std::uint8_t>(i * 131 + 7);

    double cpu = 0;
    double wall = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each round needs a fresh peer, built before the clocks are read so that its construction
        // is not measured.
        kit::test::ScriptedPeer peer(line, UnitSide(direction, block));
        const double cpu0 = ThreadCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        const bool done = master.BlockTransfer(0x03, 0, block.data(), kBlock, direction);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        cpu += ThreadCpuSeconds() - cpu0;
        // Checked after both clocks are read, so the checks cost nothing in the results.
        if (!peer.Complete() || !done || master.GetStatus() != 0) {
            std::printf("direction %d: transfer failed (status %d)\n", direction,
                        master.GetStatus());
            return false;
        }
        if (direction == sork::kDirFromSlave && master.Answer() != block) {
            std::printf("direction %d: block differs\n", direction);
            return false;
        }
    }
    // Both times are sums over the rounds: 0.5 s of CPU for 163840 bytes prints as 100.0 ms per
    // block and 3.05 us per byte.
    const double bytes = static_cast<double>(kBlock) * kRounds;
    std::printf(
        "direction %d (%s): %u bytes x %d rounds, %.0f bytes/s, engine CPU %.1f ms per block, "
        "%.2f us per byte\n",
        direction, direction == sork::kDirFromSlave ? "from the unit" : "to the unit", kBlock,
        kRounds, bytes / wall, cpu * 1e3 / kRounds, cpu * 1e6 / bytes);
    return true;
}

}  // namespace

int main() {
    // A failure from the unit skips the other direction and gives exit code 1.
    const bool ok = Run(sork::kDirFromSlave) && Run(sork::kDirToSlave);
    return ok ? 0 : 1;
}
