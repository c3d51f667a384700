#include "dispatcher/shell/Serve.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "dispatcher/link/DeviceModel.h"
#include "dispatcher/link/ModelFile.h"
#include "dispatcher/link/TextServer.h"
#include "dispatcher/link/Uart.h"
#include "protocol/PortName.h"
#include "protocol/SystemReason.h"
#include "tui/platform/EndSignals.h"

namespace kordo {

namespace {

// The longest wait between two looks at the signals.
constexpr int kWaitMs = 100;

void say(const std::string& text) {
    std::fprintf(stderr, "kordo: %s\n", text.c_str());
}

}  // namespace

int Serve(int port, const std::string& modelPath) {
    TDeviceModel model;
    if (!modelPath.empty()) {
        std::string error;
        if (!LoadModelFile(modelPath, model, error)) {
            say(error);
            return 1;
        }
    }
    Uart uart(port);
    uart.InitPort();
    if (!uart.IsOpen()) {
        std::string text = sork::PortName(port) + " не открыт (" + uart.DevicePath() + ")";
        if (uart.ErrorNumber() != 0) text += ": " + sork::SystemReason(uart.ErrorNumber());
        say(text);
        return 1;
    }
    // A reader of the output that has gone fails the write instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    const tui::EndSignals signals(STDIN_FILENO);
    TextServer server(uart, model, stdout);
    // From here on a request is answered: what came before the line was opened is gone.
    say(sork::PortName(port) + " (" + uart.DevicePath() + "): сервер ждёт запросов");
    bool written = true;
    while (written && tui::EndSignals::Caught() == 0) {
        while (written && tui::EndSignals::Caught() == 0 && uart.ByteReady())
            written = server.Serve();
        if (!written) break;
        pollfd p[2] = {{uart.Descriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int ready = ::poll(p, 2, kWaitMs);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        if (p[1].revents != 0) {
            // What is typed is not looked at; the end of the input ends the run.
            char buf[256];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
        }
        // A line whose far end has gone gives no byte: wait for it to come back, without
        // spinning on it.
        if ((p[0].revents & (POLLHUP | POLLERR)) != 0 && !uart.ByteReady())
            ::poll(nullptr, 0, kWaitMs);
    }
    const int writeError = written ? 0 : errno;
    const std::string summary = server.Summary();
    std::fwrite(summary.data(), 1, summary.size(), stderr);
    if (!written) {
        say("вывод не записан: " + sork::SystemReason(writeError));
        return 1;
    }
    return 0;
}

}  // namespace kordo
