// The device chosen for each of COM1 … COM8, kept in zemtab's own INI file beside the settings
// file (LinkSettings::IniPath), group [ports], one key a port ("COM3=/dev/serial/by-id/..."). A
// port without a choice keeps the port rule's device; SORK_COMn still goes before any choice.
// The same file keeps the link's wait for each byte of an answer (group [link], key
// "ByteWaitMs"), which the 275-byte record has no room for.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "protocol/PortName.h"

namespace zemtab::ui {

class PortChoices {
public:
    // iniPath: the INI file; nothing is read yet.
    explicit PortChoices(std::string iniPath) : path_(std::move(iniPath)) {}

    // Reads the choices; a missing file, group or key is no choice.
    void Load();
    // Writes them; false when the file could not be written.
    bool Save() const;

    // The device chosen for port index (empty: none).
    const std::string& Chosen(int index) const;
    void Choose(int index, std::string device);
    // The device port index opens: SORK_COMn, else the choice, else /dev/ttyS(n-1).
    std::string Device(int index) const;

    const std::string& Path() const { return path_; }

    // The wait for each byte of an answer in milliseconds, sork::kMinByteWaitMs to
    // sork::kMaxByteWaitMs; 0 is the channel's own (50 ms, 300 ms on a network line). A value
    // in the file outside the range, or no number, reads as 0.
    std::int32_t ByteWaitMs() const { return byteWaitMs_; }
    void SetByteWaitMs(std::int32_t ms);

private:
    std::string path_;
    std::int32_t byteWaitMs_ = 0;
    std::array<std::string, sork::kPortCount> chosen_;
};

}  // namespace zemtab::ui
