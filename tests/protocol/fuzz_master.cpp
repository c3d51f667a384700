// The master engine against a unit that answers anything: the fuzz input is the line from the
// unit. Every exchange must end, agree with its status, and leave a completed block whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "protocol/Channel.h"
#include "protocol/Constants.h"
#include "protocol/KMaster.h"
#include "protocol/Status.h"
#include "tests/support/FuzzLine.h"

using kit::test::FuzzLine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint32_t n = data[0] | ((data[1] & 0x03) << 8);
    const std::uint8_t direction = (data[1] & 0x04) ? sork::kDirToSlave : sork::kDirFromSlave;
    const bool block = (data[1] & 0x08) != 0;
    const std::uint8_t code = data[2];
    FuzzLine line(data + 3, size - 3);
    sork::KMASTER master(&line, 0);
    master.Setup(&line, 0, true);
    const std::vector<std::uint8_t> out(n, 0x5A);
    const bool done = block ? master.BlockTransfer(code, 0, out.data(), n, direction)
                            : master.Request(code, 0, nullptr, n, sork::kDirFromSlave);
    if (done == (master.GetStatus() == sork::kStatusFailure)) std::abort();
    // A completed read holds exactly the block, a completed write nothing.
    const bool reads = !block || direction == sork::kDirFromSlave;
    if (done && master.GetStatus() == sork::kStatusReady &&
        master.Answer().size() != (reads ? n : 0))
        std::abort();
    return 0;
}
