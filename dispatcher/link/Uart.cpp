#include "dispatcher/link/Uart.h"

#include <chrono>
#include <thread>
#include <utility>

#include "dispatcher/widgets/TickTask.h"
#include "protocol/NetLine.h"
#include "protocol/Pci.h"
#include "protocol/PortName.h"
#include "protocol/SystemReason.h"

namespace kordo {

namespace {

// The Сорк line: 9600 baud, 8 data bits, even parity, 2 stop bits, line errors marked.
constexpr sork::LineSettings kSorkLine{9600, 8, sork::Parity::Even, true, true};

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The time until the tick count reaches deadline; 0 once it has.
std::chrono::milliseconds timeUntil(std::int32_t deadline) {
    const std::int64_t left = static_cast<std::int64_t>(deadline) * kTickMs - nowMs();
    return std::chrono::milliseconds(left > 0 ? left : 0);
}

void sleepUntil(std::int32_t deadline) {
    std::this_thread::sleep_for(timeUntil(deadline));
}

}  // namespace

Uart::Uart(int port, std::string devicePath)
    : port_(port), path_(devicePath.empty() ? sork::PortDevice(port) : std::move(devicePath)) {
    // A network serial server is given the wait of one receive to take the connection: the
    // server window looks for a line that has gone from its tick.
    line_.SetNetWait(std::chrono::milliseconds(kRecvWaitTicks * kTickMs));
}

void Uart::Close() {
    line_.Close();
}

int Uart::InitPort() {
    // A line another program holds, or the terminal kordo itself runs on, is not there for it.
    if (!line_.IsOpen() && (!line_.Open(path_) || !line_.Apply(kSorkLine))) {
        line_.Close();
        return 0;
    }
    gone_ = false;
    line_.DiscardInput();
    if (line_.HungUp()) LineGone();
    return 0;
}

void Uart::LineGone() {
    if (line_.IsNetwork()) {
        const int error = line_.HangUpError();
        goneReason_ = error != 0 ? sork::SystemReason(error) : std::string(sork::kServerClosed);
    } else {
        goneReason_ = sork::kLineGone;
    }
    line_.Close();
    gone_ = true;
}

std::string Uart::GoneText() const {
    return gone_ ? sork::LineName(path_) + ": " + goneReason_ : std::string();
}

bool Uart::RxReady() {
    if (line_.ByteReady()) return true;
    // A line that will never give a byte again is let go, for the next InitPort to find again.
    if (IsOpen() && line_.HungUp()) LineGone();
    return false;
}

void Uart::SendByte(std::uint8_t byte) {
    // After the wait the byte goes out regardless, as into a transmitter still busy; a full
    // queue then drops it.
    if (!line_.Send(byte, timeUntil(TickCount() + kSendWaitTicks)) && line_.HungUp()) LineGone();
}

std::uint8_t Uart::RecvByte(RecvError& error) {
    error = RecvError::None;
    const std::int32_t deadline = TickCount() + kRecvWaitTicks;
    std::uint8_t byte = 0;
    switch (IsOpen() ? line_.Receive(byte, timeUntil(deadline)) : sork::LineInput::HungUp) {
        case sork::LineInput::Byte: return byte;
        case sork::LineInput::LineError: error = RecvError::LineError; return byte;
        case sork::LineInput::TimedOut: break;
        case sork::LineInput::HungUp:
            // No UART, or a line that never gives a byte again: the wait runs out as on a
            // silent line, and a line that was open is let go until the next InitPort.
            if (IsOpen()) LineGone();
            sleepUntil(deadline);
            break;
    }
    error = RecvError::TimedOut;
    return 0;
}

bool Uart::WriteByte(std::uint8_t byte) {
    SendByte(byte);
    return IsOpen();
}

std::uint8_t Uart::ReadByte(sork::ReadStatus& status) {
    RecvError error = RecvError::None;
    const std::uint8_t byte = RecvByte(error);
    status = ToReadStatus(error);
    return byte;
}

void Uart::Purge() {
    InitPort();
}

bool Uart::ByteReady() {
    return RxReady();
}

}  // namespace kordo
