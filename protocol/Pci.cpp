#include "protocol/Pci.h"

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

int PCI::Open() {
    Close();
    failure_.clear();
    if (choice_.port >= kPortCount && devicePath_.empty()) {
        failure_ = "нет такого порта";
        return kOpenNoPort;
    }
    if (!line_.Open(DevicePath())) {
        failure_ = FailureText(line_);
        return kOpenNoPort;
    }
    const int result = applySettings();
    if (result != kOpenOk) Close();
    return result;
}

int PCI::applySettings() {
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

void PCI::ensureOpen() {
    if (!line_.IsOpen()) Open();
}

std::uint8_t PCI::ReadByte(ReadStatus& status) {
    ensureOpen();
    std::uint8_t byte = 0;
    switch (line_.Receive(byte, kByteTimeout)) {
        case LineInput::Byte: status = ReadStatus::Ok; break;
        case LineInput::LineError: status = ReadStatus::Error; break;
        case LineInput::TimedOut: status = ReadStatus::Nothing; break;
        case LineInput::HungUp: status = ReadStatus::Error; break;  // or never opened
    }
    return byte;
}

bool PCI::WriteByte(std::uint8_t byte) {
    ensureOpen();
    return line_.Send(byte, kByteTimeout);
}

void PCI::Purge() {
    ensureOpen();
    line_.DiscardInput();
}

bool PCI::ByteReady() {
    return line_.ByteReady();
}

}  // namespace sork
