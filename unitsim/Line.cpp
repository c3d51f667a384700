#include "unitsim/Line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "protocol/PciLine.h"

namespace unitsim {

namespace {

// The loader's parity code of the command line's parity letter.
std::uint8_t ParityCode(char parity) {
    switch (parity) {
        case 'n': return 0;
        case 'o': return 1;
        case 'm': return 3;
        case 's': return 4;
        default: return 2;
    }
}

// The unit reads its bytes as they come, without the kernel's error marks: it has no use for
// them, and a doubled 0xFF would reach it as two bytes.
sork::LineSettings SettingsOf(std::uint32_t baud, int dataBits, char parity, int stopBits) {
    sork::LineSettings s;
    s.rate = baud;
    s.dataBits = static_cast<std::uint8_t>(dataBits);
    s.parity = ParityCode(parity);
    s.twoStopBits = stopBits == 2;
    s.markErrors = false;
    return s;
}

OpenLine failed(OpenLine line, const std::string& what) {
    line.error = what + ": " + std::strerror(errno);
    CloseLine(line);
    return line;
}

}  // namespace

OpenLine OpenPseudoTerminal() {
    OpenLine line;
    line.fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (line.fd < 0) return failed(line, "posix_openpt");
    if (grantpt(line.fd) != 0 || unlockpt(line.fd) != 0) return failed(line, "grantpt");
    const char* name = ptsname(line.fd);
    if (name == nullptr) return failed(line, "ptsname");
    line.path = name;
    line.keepOpen = open(name, O_RDWR | O_NOCTTY);
    if (line.keepOpen < 0) return failed(line, line.path);
    // Raw until the master sets the line up its own way (and puts this back when it lets go).
    if (!sork::ApplyLine(line.keepOpen, SettingsOf(9600, 8, 'n', 1)))
        return failed(line, "line settings");
    return line;
}

OpenLine OpenDevice(const Options& options) {
    OpenLine line;
    line.path = options.device;
    line.fd = open(options.device.c_str(), O_RDWR | O_NOCTTY);
    if (line.fd < 0) return failed(line, options.device);
    if (sork::IsOwnTerminal(line.fd)) {
        line.error = options.device + ": the program's own terminal, not a serial line";
        CloseLine(line);
        return line;
    }
    line.saved.Save(line.fd);  // a device that is no terminal line fails in ApplyLine
    if (!sork::ApplyLine(
            line.fd, SettingsOf(options.baud, options.dataBits, options.parity, options.stopBits)))
        return failed(line, options.device + ": line settings");
    return line;
}

void CloseLine(OpenLine& line) {
    if (line.fd >= 0) {
        line.saved.Restore(line.fd);
        close(line.fd);
    }
    line.saved.Forget();
    if (line.keepOpen >= 0) close(line.keepOpen);
    line.fd = line.keepOpen = -1;
}

}  // namespace unitsim
