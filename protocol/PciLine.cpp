// Kept apart from the channel: the kernel's termios2 header cannot stand beside <termios.h>.
#include "protocol/PciLine.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace sork {

namespace {

struct Speed {
    std::uint32_t rate;
    tcflag_t speed;
};

constexpr Speed kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

tcflag_t SpeedOf(std::uint32_t rate) {
    for (const Speed& s : kSpeeds) {
        if (s.rate == rate) return s.speed;
    }
    return BOTHER;
}

constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};  // 5 to 8 data bits

// By parity code: none, odd, even, mark, space.
constexpr tcflag_t kParities[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD,
                                  PARENB | CMSPAR};

}  // namespace

bool ApplyLine(int fd, const LineSettings& s) {
    if (s.dataBits < 5 || s.dataBits > 8 || s.parity > 4) return false;
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;

    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY | INPCK | IGNPAR | IUCLC | IMAXBEL);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS |
                                        CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= CLOCAL | CREAD | kSizes[s.dataBits - 5] | kParities[s.parity];
    if (s.twoStopBits) t.c_cflag |= CSTOPB;
    // The kernel marks a break whenever PARMRK is on, and a framing error (as a parity error)
    // whenever INPCK is on, with or without a parity bit.
    if (s.markErrors) t.c_iflag |= INPCK | PARMRK;

    const tcflag_t speed = SpeedOf(s.rate);
    t.c_cflag |= speed | (speed << IBSHIFT);
    t.c_ispeed = s.rate;
    t.c_ospeed = s.rate;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return ioctl(fd, TCSETS2, &t) == 0;
}

static_assert(sizeof(termios2) <= 64, "SavedLine holds the kernel's termios2");

bool IsOwnTerminal(int fd) {
    pid_t session = 0;
    return ioctl(fd, TIOCGSID, &session) == 0 && session == getsid(0);
}

bool SavedLine::Save(int fd) {
    struct termios2 t {};
    saved_ = ioctl(fd, TCGETS2, &t) == 0;
    if (saved_) std::memcpy(raw_.data(), &t, sizeof t);
    return saved_;
}

void SavedLine::Restore(int fd) const {
    if (!saved_) return;
    struct termios2 t {};
    std::memcpy(&t, raw_.data(), sizeof t);
    ioctl(fd, TCSETS2, &t);
}

}  // namespace sork
