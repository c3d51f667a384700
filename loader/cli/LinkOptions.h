// The Link options every unit command of zemtab-cli takes, and applying them to the serial port
// channel and the master engine:
//   --port COMn|PATH (COM1)  --baud N (9600)  --parity none|odd|even|mark|space (even)
//   --data-bits N (8)  --stop-bits 1|2 (1)  --timeout MS (2000)  --byte-wait MS  --trace
#pragma once

#include <cstdint>
#include <string>

#include "loader/cli/Commands.h"
#include "protocol/LineChoice.h"

namespace sork {
class PCI;
class KMASTER;
}  // namespace sork

namespace zemtab::cli {

struct LinkOptions {
    sork::LineChoice line;   // its port is used when devicePath is empty
    std::string devicePath;  // a device given by path in place of COMn
    std::int32_t timeoutMs = 2000;
    std::int32_t byteWaitMs = 0;  // 0: the channel's own (50 ms, 300 ms on a network line)
    bool trace = false;
};

// Takes the Link options out of args into options; every other word goes to rest in order, and
// from a "--" on every word goes there unread ("--" with them). False with a one-line reason in
// error when a Link option lacks its value or has a wrong one; words that are not Link options
// are never an error here.
bool ParseLinkOptions(const Args& args, LinkOptions& options, Args& rest, std::string& error);

// Configures the channel with the options (closing and reopening the port) and sets the engine up
// with the time-out and tracing. Returns the channel's open result.
int ApplyLink(const LinkOptions& options, sork::PCI& channel, sork::KMASTER& master);

// "wrong value for OPTION: VALUE", the reason every option parser of zemtab-cli gives.
std::string WrongValueText(const std::string& option, const std::string& value);

// The usage text of the Link options (three lines, no trailing line end).
const char* LinkUsage();

}  // namespace zemtab::cli
