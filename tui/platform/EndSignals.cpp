#include "tui/platform/EndSignals.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstddef>

namespace tui {

namespace {

constexpr std::array<int, 4> kSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Everything the handler touches is set up before the handlers are installed.
struct State {
    volatile std::sig_atomic_t caught = 0;
    int fd = -1;
    bool haveModes = false;
    termios modes{};
    std::array<char, 255> farewell{};
    std::size_t farewellSize = 0;
    std::array<struct sigaction, kSignals.size()> previous{};
    std::array<bool, kSignals.size()> installed{};
};
State state;

extern "C" void onEndSignal(int sig) {
    if (state.caught == 0) {
        state.caught = sig;
        return;
    }
    // Asked again before the program got round to ending: end now, with only what a signal
    // handler may call.
    if (state.farewellSize != 0) {
        const ssize_t written = write(state.fd, state.farewell.data(), state.farewellSize);
        static_cast<void>(written);
    }
    if (state.haveModes) tcsetattr(state.fd, TCSANOW, &state.modes);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // The signal is blocked while its handler runs: it ends the program as the handler returns.
    raise(sig);
}

}  // namespace

EndSignals::EndSignals(int fd) {
    state.caught = 0;
    state.fd = fd;
    state.haveModes = tcgetattr(fd, &state.modes) == 0;
    state.farewellSize = 0;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        state.installed[i] = false;
        struct sigaction old {};
        if (sigaction(kSignals[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction act {};
        act.sa_handler = onEndSignal;
        sigemptyset(&act.sa_mask);
        for (const int s : kSignals) sigaddset(&act.sa_mask, s);
        // No SA_RESTART: a read or a wait for input returns at the signal.
        act.sa_flags = 0;
        state.installed[i] = sigaction(kSignals[i], &act, &state.previous[i]) == 0;
    }
}

EndSignals::~EndSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (state.installed[i]) sigaction(kSignals[i], &state.previous[i], nullptr);
        state.installed[i] = false;
    }
    state.farewellSize = 0;
}

int EndSignals::Caught() {
    return state.caught;
}

void EndSignals::SetFarewell(std::string_view bytes) {
    // Not while a handler could be reading it half-written: the size goes last.
    state.farewellSize = 0;
    const std::size_t n =
        bytes.size() < state.farewell.size() ? bytes.size() : state.farewell.size();
    for (std::size_t i = 0; i < n; ++i) state.farewell[i] = bytes[i];
    state.farewellSize = n;
}

}  // namespace tui
