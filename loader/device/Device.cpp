#include "loader/device/Device.h"

#include <algorithm>

#include "loader/device/Bytes.h"
#include "protocol/Constants.h"
#include "protocol/Status.h"

namespace zemtab {

bool DEVICE::finish(bool linkOk) {
    result_ = linkOk ? link_->LinkStatus() : sork::kStatusFailure;
    return result_ == sork::kStatusReady;
}

bool DEVICE::BlockRead(std::uint8_t command, std::uint8_t* destination, std::uint32_t n) {
    if (!finish(link_->Transaction(kModeBlock, sork::kDirFromSlave, n, nullptr, 0, command)))
        return false;
    const sork::Bytes& answer = link_->AnswerData();
    if (answer.size() < n) {  // never taken as data: the block did not come whole
        result_ = sork::kStatusFailure;
        return false;
    }
    std::copy_n(answer.begin(), n, destination);
    return true;
}

bool DEVICE::BlockWrite(std::uint8_t command, const std::uint8_t* source, std::uint32_t n) {
    return finish(link_->Transaction(kModeBlock, sork::kDirToSlave, n, source, 0, command));
}

bool DEVICE::plainRead(std::uint8_t command, std::uint8_t* destination, std::uint32_t n) {
    if (!finish(link_->Transaction(kModePlain, sork::kDirFromSlave, n, nullptr, 0, command)))
        return false;
    const sork::Bytes& answer = link_->AnswerData();
    if (answer.size() < n) {
        result_ = sork::kStatusFailure;
        return false;
    }
    std::copy_n(answer.begin(), n, destination);
    return true;
}

bool DEVICE::StateQuery() {
    std::uint8_t state = 0;
    return plainRead(kCmdState, &state, 1);
}

bool DEVICE::FreeMemoryQuery(std::uint16_t& bytes) {
    std::uint8_t raw[2] = {};
    if (!BlockRead(kCmdMemory, raw, 2)) return false;
    bytes = GetLe16(raw);
    return true;
}

bool DEVICE::MemorySizeQuery(std::int32_t& bytes) {
    std::uint8_t raw[4] = {};
    if (!BlockRead(kCmdMemory, raw, 4)) return false;
    bytes = static_cast<std::int32_t>(GetLe32(raw));
    return true;
}

bool DEVICE::CodingCountQuery(int& highest) {
    std::uint8_t raw[2] = {};
    if (!BlockRead(kCmdCodings, raw, 2)) {
        if (result_ == sork::kStatusUnknownCommand) result_ = kResultVersion;
        return false;
    }
    highest = static_cast<int>(GetLe16(raw)) - 1;
    return true;
}

bool DEVICE::Activation() {
    return BlockWrite(kCmdActivate, nullptr, 0);
}

bool DEVICE::VersionProbe() {
    return finish(link_->Transaction(kModePlain, sork::kDirFromSlave, 0, nullptr, 0, kCmdProbe));
}

bool DEVICE::VersionRead(std::array<std::uint8_t, 3>& digits) {
    return plainRead(kCmdVersion, digits.data(), 3);
}

}  // namespace zemtab
