// Kept apart from the channel: the kernel's termios2 header cannot stand beside <termios.h>.
#include "protocol/PciRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace sork {

namespace {

struct Speed {
    std::uint32_t rate;
    unsigned speed;
};

constexpr Speed kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

}  // namespace

// The 14400 and 56000 of kRateTable, for example, have no entry here and give 0.
unsigned StandardSpeed(std::uint32_t rate) {
    for (const Speed& s : kSpeeds) {
        if (s.rate == rate) return s.speed;
    }
    return 0;
}

bool SetArbitrarySpeed(int fd, std::uint32_t rate) {
#if defined(TCGETS2) && defined(BOTHER)
    struct termios2 t {};
    // The current settings are read first so that frame and modes survive; only the speed changes.
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    // The input speed has its own field, CBAUD shifted by IBSHIFT, and both must be cleared before
    // new bits are set.
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    // BOTHER makes the kernel take the rates from c_ispeed and c_ospeed as plain numbers.
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = rate;
    t.c_ospeed = rate;
    return ioctl(fd, TCSETS2, &t) == 0;
#else
    (void)fd;
    (void)rate;
    return false;
#endif
}

}  // namespace sork
