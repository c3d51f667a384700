#include "protocol/Pci.h"

#include "protocol/NetLine.h"
#include "protocol/PortName.h"
#include "protocol/SystemReason.h"

namespace sork {

namespace {

// Why a port could not be opened, for the operator.
std::string FailureText(const SerialLine& line) {
    switch (line.Fault()) {
        case LineFault::None: return "";
        case LineFault::NoDevice: return "нет такого устройства";
        case LineFault::NoPermission: return "нет доступа (пользователь в группе dialout?)";
        case LineFault::Held: return "занят другой программой";
        case LineFault::OwnTerminal: return "терминал самой программы, а не последовательная линия";
        case LineFault::NotALine: return "не последовательная линия";
        case LineFault::Refused: return "линия не принимает настройки";
        case LineFault::BadAddress: return "адрес не socket://УЗЕЛ:ПОРТ и не rfc2217://УЗЕЛ:ПОРТ";
        case LineFault::Other: break;
    }
    return SystemReason(line.ErrorNumber());
}

}  // namespace

std::string PCI::DevicePath() const {
    return devicePath_.empty() ? PortDevice(choice_.port) : devicePath_;
}

int PCI::Configure(const LineChoice& choice) {
    choice_ = choice;
    return Open();
}

std::chrono::milliseconds PCI::ByteWait() const {
    if (byteWait_.count() > 0) return byteWait_;
    return IsNetName(DevicePath()) ? kNetByteTimeout : kByteTimeout;
}

int PCI::Open() {
    Close();
    failure_.clear();
    netOpenFailed_ = false;
    if (choice_.port >= kPortCount && devicePath_.empty()) {
        failure_ = "нет такого порта";
        return kOpenNoPort;
    }
    const std::string path = DevicePath();
    if (!line_.Open(path)) {
        // A device that has gone and is not back yet is still gone.
        // A device that was there and is not back yet has gone (an adapter pulled out).
        const bool gone = openedPath_ == path && line_.Fault() == LineFault::NoDevice;
        failure_ = gone ? kLineGone : FailureText(line_);
        netOpenFailed_ = IsNetName(path);
        return kOpenNoPort;
    }
    const int result = ApplySettings();
    if (result != kOpenOk) {
        Close();
        netOpenFailed_ = IsNetName(path);
        return result;
    }
    hungUp_ = false;
    openedPath_ = path;
    return kOpenOk;
}

int PCI::ApplySettings() {
    const LineChoice& c = choice_;
    if (c.baud >= kRateTable.size() || c.dataBits >= kDataBitsTable.size() || !IsKnown(c.parity) ||
        c.stopBits > kStopTwo) {
        failure_ = "настройки вне таблиц";
        return kOpenBadSettings;
    }
    // 1.5 stop bits has no termios setting; 4 data bits the line refuses by itself.
    if (c.stopBits == kStopOneAndHalf) {
        failure_ = "линия не принимает настройки";
        return kOpenRefused;
    }
    const LineSettings settings{kRateTable[c.baud], kDataBitsTable[c.dataBits], c.parity,
                                c.stopBits == kStopTwo};
    if (!line_.Apply(settings)) {
        failure_ = FailureText(line_);
        return kOpenRefused;
    }
    return kOpenOk;
}

void PCI::Close() {
    line_.Close();
}

void PCI::EnsureOpen() {
    // A line that hung up waits for the next exchange; a server that could not be reached, for
    // the next Open or exchange.
    if (!line_.IsOpen() && !hungUp_ && !netOpenFailed_) Open();
}

void PCI::LineGone() {
    if (line_.IsNetwork()) {
        const int error = line_.HangUpError();
        failure_ = error != 0 ? SystemReason(error) : std::string(kServerClosed);
    } else {
        failure_ = kLineGone;
    }
    Close();
    hungUp_ = true;
}

std::uint8_t PCI::ReadByte(ReadStatus& status) {
    EnsureOpen();
    std::uint8_t byte = 0;
    if (!line_.IsOpen()) {
        status = ReadStatus::Error;
        return byte;
    }
    switch (line_.Receive(byte, ByteWait())) {
        case LineInput::Byte: status = ReadStatus::Ok; break;
        case LineInput::LineError: status = ReadStatus::Error; break;
        case LineInput::TimedOut: status = ReadStatus::Nothing; break;
        case LineInput::HungUp:
            status = ReadStatus::Error;
            LineGone();
            break;
    }
    return byte;
}

bool PCI::WriteByte(std::uint8_t byte) {
    EnsureOpen();
    if (!line_.IsOpen()) return false;
    if (line_.Send(byte, ByteWait())) return true;
    if (line_.IsNetwork() && line_.HungUp()) LineGone();
    return false;
}

void PCI::Purge() {
    // Each exchange begins here: a line that hung up is tried again, and a device that could not
    // be opened; a network server that could not be reached waits for the next Open, since each
    // try takes the network wait.
    if (!line_.IsOpen() && !netOpenFailed_) Open();
    line_.DiscardInput();
    if (line_.IsNetwork() && line_.HungUp()) LineGone();
}

bool PCI::ByteReady() {
    return line_.ByteReady();
}

}  // namespace sork
