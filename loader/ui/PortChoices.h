// The device chosen for each of COM1 … COM8, kept in zemtab's own INI file beside the settings
// file (LinkSettings::IniPath), group [ports], one key a port ("COM3=/dev/serial/by-id/..."). A
// port without a choice keeps the port rule's device; SORK_COMn still goes before any choice.
#pragma once

#include <array>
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

private:
    std::string path_;
    std::array<std::string, sork::kPortCount> chosen_;
};

}  // namespace zemtab::ui
