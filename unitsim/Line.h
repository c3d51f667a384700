// Where the simulated unit listens: a new pseudo-terminal, or a serial device.
#pragma once

#include <string>

#include "protocol/PciLine.h"
#include "unitsim/Options.h"

namespace unitsim {

struct OpenLine {
    int fd = -1;        // the unit's end
    int keepOpen = -1;  // the pseudo-terminal's far end, held so that the line never hangs up
    std::string path;   // what the master opens
    std::string error;
    sork::SavedLine saved;  // a serial device's settings before the unit took it
};

// A new pseudo-terminal in raw mode; the master opens path.
OpenLine OpenPseudoTerminal();
// The serial device in raw mode with the options' speed (any rate the driver takes) and frame,
// set up through the serial port channel's line layer. The program's own terminal is refused.
// CloseLine puts the device's earlier settings back.
OpenLine OpenDevice(const Options& options);
void CloseLine(OpenLine& line);

}  // namespace unitsim
