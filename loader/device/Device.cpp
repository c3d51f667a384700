#include "loader/device/Device.h"

#include <algorithm>

#include "loader/device/Crc32.h"
#include "protocol/Constants.h"
#include "protocol/LittleEndian.h"
#include "protocol/Status.h"

namespace zemtab {

bool Device::Finish(bool linkOk) {
    result_ = linkOk ? link_->LinkStatus() : sork::kStatusFailure;
    return result_ == sork::kStatusReady;
}

bool Device::BlockRead(std::uint8_t command, std::uint8_t* destination, std::uint32_t n) {
    if (!Finish(link_->Transaction(LinkMode::Block, command, 0, nullptr, n, sork::kDirFromSlave)))
        return false;
    const sork::Bytes& answer = link_->AnswerData();
    if (answer.size() < n) {  // never taken as data: the block did not come whole
        result_ = sork::kStatusFailure;
        return false;
    }
    std::copy_n(answer.begin(), n, destination);
    NoteMoved(command, destination, n);
    return true;
}

bool Device::BlockWrite(std::uint8_t command, const std::uint8_t* source, std::uint32_t n) {
    memoryWritten_ = true;
    if (!Finish(link_->Transaction(LinkMode::Block, command, 0, source, n, sork::kDirToSlave)))
        return false;
    NoteMoved(command, source, n);
    return true;
}

void Device::NoteMoved(std::uint8_t command, const std::uint8_t* bytes, std::uint32_t n) {
    if (command == kCmdTables) tableDataCrc_ = Crc32(bytes, n);
}

bool Device::PlainRead(std::uint8_t command, std::uint8_t* destination, std::uint32_t n) {
    if (!Finish(link_->Transaction(LinkMode::Plain, command, 0, nullptr, n, sork::kDirFromSlave)))
        return false;
    const sork::Bytes& answer = link_->AnswerData();
    if (answer.size() < n) {
        result_ = sork::kStatusFailure;
        return false;
    }
    std::copy_n(answer.begin(), n, destination);
    return true;
}

bool Device::StateQuery() {
    std::uint8_t state = 0;
    return PlainRead(kCmdState, &state, 1);
}

bool Device::FreeMemoryQuery(std::uint16_t& bytes) {
    std::uint8_t raw[2] = {};
    if (!BlockRead(kCmdMemory, raw, 2)) return false;
    bytes = sork::GetLe16(raw);
    return true;
}

bool Device::MemorySizeQuery(std::int32_t& bytes) {
    std::uint8_t raw[4] = {};
    // This is the command FreeMemoryQuery uses; only the requested length, 4 bytes instead of 2,
    // tells the two questions apart.
    if (!BlockRead(kCmdMemory, raw, 4)) return false;
    bytes = static_cast<std::int32_t>(sork::GetLe32(raw));
    return true;
}

bool Device::CodingCountQuery(int& highest) {
    std::uint8_t raw[2] = {};
    if (!BlockRead(kCmdCodings, raw, 2)) {
        if (result_ == sork::kStatusUnknownCommand) result_ = kResultVersion;
        return false;
    }
    // A count of 2 gives 1, meaning codings 0 and 1; a count of 0 gives -1.
    highest = static_cast<int>(sork::GetLe16(raw)) - 1;
    return true;
}

bool Device::Activation() {
    return BlockWrite(kCmdActivate, nullptr, 0);
}

bool Device::VersionProbe() {
    return Finish(
        link_->Transaction(LinkMode::Plain, kCmdProbe, 0, nullptr, 0, sork::kDirFromSlave));
}

bool Device::VersionRead(std::array<std::uint8_t, 3>& digits) {
    return PlainRead(kCmdVersion, digits.data(), 3);
}

}  // namespace zemtab
