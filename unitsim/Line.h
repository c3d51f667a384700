// Where the simulated unit listens: a new pseudo-terminal, or a serial device.
#pragma once

#include <string>

#include "protocol/SerialLine.h"
#include "unitsim/Options.h"

namespace unitsim {

struct OpenLine {
    int fd = -1;        // the unit's end
    int keepOpen = -1;  // the pseudo-terminal's far end, held so that the line never hangs up
    std::string path;   // what the master opens
    std::string error;
    sork::SerialLine device;  // the serial device the unit took, which fd is the descriptor of
};

// A new pseudo-terminal in raw mode; the master opens path.
OpenLine OpenPseudoTerminal();
// The serial device in raw mode with the options' speed (any rate the driver takes) and frame,
// taken through the kit's serial line class, as the loader takes its port: the program's own
// terminal and a device another program holds are refused. CloseLine puts the device's earlier
// settings back.
OpenLine OpenDevice(const Options& options);
void CloseLine(OpenLine& line);

}  // namespace unitsim
