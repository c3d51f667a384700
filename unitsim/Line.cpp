#include "unitsim/Line.h"

#include "protocol/NetLine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace unitsim {

namespace {

// The unit reads its bytes as they come, without the kernel's error marks: it has no use for
// them, and a doubled 0xFF would reach it as two bytes.
sork::LineSettings SettingsOf(const Options& options) {
    sork::LineSettings s;
    s.rate = options.baud;
    s.dataBits = static_cast<std::uint8_t>(options.dataBits);
    s.parity = options.parity;
    s.twoStopBits = options.stopBits == 2;
    s.markErrors = false;
    return s;
}

// The line given up, with what failed; what may be a part of the line itself.
OpenLine failed(OpenLine& line, const std::string& what) {
    line.error = what + ": " + std::strerror(errno);
    CloseLine(line);
    return std::move(line);
}

// Why the device could not be taken: what the line refuses in the unit's words, an error of the
// system in the system's.
std::string Reason(const sork::SerialLine& device) {
    switch (device.Fault()) {
        case sork::LineFault::OwnTerminal: return "the program's own terminal, not a serial line";
        case sork::LineFault::Held: return "held by another program";
        default: return std::strerror(device.ErrorNumber());
    }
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
    sork::LineSettings raw;
    raw.parity = sork::Parity::None;
    raw.markErrors = false;
    if (!sork::ApplyLine(line.keepOpen, raw)) return failed(line, "line settings");
    return line;
}

OpenLine OpenDevice(const Options& options) {
    OpenLine line;
    line.path = options.device;
    // The unit reads its line's descriptor itself, which a raw TCP connection gives as a device
    // does; RFC 2217's Telnet layer lives in the master's line alone.
    if (sork::ParseNetAddress(options.device) && sork::ParseNetAddress(options.device)->telnet) {
        line.error = options.device + ": rfc2217:// is a master's line; use socket://";
        return line;
    }
    if (!line.device.Open(options.device)) {
        line.error = options.device + ": " + Reason(line.device);
        return line;
    }
    if (!line.device.Apply(SettingsOf(options))) {
        line.error =
            options.device + ": line settings: " + std::strerror(line.device.ErrorNumber());
        CloseLine(line);
        return line;
    }
    line.fd = line.device.Descriptor();
    return line;
}

void CloseLine(OpenLine& line) {
    if (line.device.IsOpen()) {
        line.device.Close();
    } else if (line.fd >= 0) {
        close(line.fd);
    }
    if (line.keepOpen >= 0) close(line.keepOpen);
    line.fd = line.keepOpen = -1;
}

}  // namespace unitsim
