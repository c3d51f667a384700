#include "unitsim/Line.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace unitsim {

namespace {

struct Rate {
    std::uint32_t baud;
    speed_t speed;
};

constexpr Rate kRates[] = {{50, B50},         {75, B75},        {110, B110},     {300, B300},
                           {600, B600},       {1200, B1200},    {2400, B2400},   {4800, B4800},
                           {9600, B9600},     {19200, B19200},  {38400, B38400}, {57600, B57600},
                           {115200, B115200}, {230400, B230400}};

bool makeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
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
    if (!makeRaw(line.keepOpen)) return failed(line, "tcsetattr");
    return line;
}

OpenLine OpenDevice(const Options& options) {
    OpenLine line;
    line.path = options.device;
    line.fd = open(options.device.c_str(), O_RDWR | O_NOCTTY);
    if (line.fd < 0) return failed(line, options.device);
    termios t{};
    if (tcgetattr(line.fd, &t) != 0) return failed(line, "tcgetattr");
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= kSizes[options.dataBits - 5];
    if (options.stopBits == 2) t.c_cflag |= CSTOPB;
    if (options.parity != 'n') t.c_cflag |= PARENB;
    if (options.parity == 'o' || options.parity == 'm') t.c_cflag |= PARODD;
    if (options.parity == 'm' || options.parity == 's') t.c_cflag |= CMSPAR;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    speed_t speed = 0;
    for (const Rate& r : kRates)
        if (r.baud == options.baud) speed = r.speed;
    if (speed == 0) {
        errno = EINVAL;
        return failed(line, "baud rate");
    }
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    if (tcsetattr(line.fd, TCSANOW, &t) != 0) return failed(line, "tcsetattr");
    return line;
}

void CloseLine(OpenLine& line) {
    if (line.fd >= 0) close(line.fd);
    if (line.keepOpen >= 0) close(line.keepOpen);
    line.fd = line.keepOpen = -1;
}

}  // namespace unitsim
