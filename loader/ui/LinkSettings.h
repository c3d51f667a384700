// The link settings and the forms folder as the settings dialog keeps them: one 275-byte record,
// the whole content of the settings file. A plain class, so the record, its file and its messages
// can be driven without a window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "protocol/LineChoice.h"

namespace zemtab {
class Prompt;
}

namespace zemtab::ui {

inline constexpr std::size_t kSettingsSize = 275;
inline constexpr std::uint32_t kSettingsMagic = 0x0C701FAA;
// The forms folder field: text ended by a zero byte, so at most 259 bytes of path.
inline constexpr std::size_t kFolderOffset = 15;
inline constexpr std::size_t kFolderSize = 260;

inline constexpr const char* kSettingsCorrupt = "Файл конфигурации испорчен!";
inline constexpr const char* kSettingsCreateFailed = "Ошибка при создании Файла конфигурации!";
inline constexpr const char* kSettingsWriteFailed = "Ошибка при записи Файла конфигурации!";
// A settings file that exists but cannot be read (no right to it, a read error): it is left as it
// is and the defaults hold for the run.
inline constexpr const char* kSettingsUnreadable = "Невозможно прочитать Файл конфигурации!";
// A forms folder whose path does not fit the record's field.
inline constexpr const char* kFolderTooLong = "Путь каталога форм слишком длинный!";

// The answer time-outs the dialog takes, in milliseconds.
inline constexpr std::int32_t kMinTimeoutMs = 100;
inline constexpr std::int32_t kMaxTimeoutMs = 600000;

inline constexpr std::int32_t kDefaultTimeoutMs = 2000;

using SettingsBytes = std::array<std::uint8_t, kSettingsSize>;

class LinkSettings {
public:
    // programPath: the program file; it names the settings file and is the default forms folder.
    explicit LinkSettings(std::string programPath);

    // Where the settings of the program at programPath live: ZEMTAB_CONFIG when set; else the
    // program's path with ".cfg" when the program's folder is writable and is not one of the
    // system's program folders (/usr/bin and the like, where the packages install it and which
    // root can write); else $XDG_CONFIG_HOME/zemtab/zemtab.cfg (~/.config when XDG_CONFIG_HOME
    // is unset or relative).
    static std::string SettingsPath(const std::string& programPath);
    // zemtab's own INI file (QSettings) beside the settings file, for what the 275-byte record
    // has no room for: settingsPath with ".cfg" replaced by ".ini", or ".ini" appended when it
    // does not end in ".cfg".
    static std::string IniPath(const std::string& settingsPath);
    // The folder part of path with its trailing separator ("" when it has none).
    static std::string FolderOf(const std::string& path);
    // The time-out text read as the "%d" scan format reads it: leading blanks, an optional sign,
    // the digits up to the first other character (saturated to 32 bits). nullopt without digits.
    static std::optional<std::int32_t> ParseTimeout(const std::string& text);
    static bool TimeoutInRange(std::int32_t ms) {
        return ms >= kMinTimeoutMs && ms <= kMaxTimeoutMs;
    }

    // Reads the settings file, or creates it when there is none; a damaged one is reported and
    // replaced by the defaults. One that cannot be read is reported with the system's reason and
    // left alone; the defaults hold then.
    void Load();
    // Writes the record over the start of the existing file (a longer file keeps its tail); the
    // file is not created here. Reports a failure with the file and the system's reason below
    // the message; the record in memory stays either way.
    bool Write();
    // A new file with the defaults in memory and the program's folder as the forms folder.
    bool Create();

    std::string FormsFolder() const;
    // Stores the folder part of path (its trailing separator kept) and writes the file. A folder
    // longer than the field holds is refused with a message and nothing is stored or written: a
    // shortened path would name another folder. False when refused or not written.
    bool SetFormsFolder(const std::string& path);

    SettingsBytes Bytes() const;
    // Takes a record read from a file; false (nothing changed) when its magic is wrong.
    bool FromBytes(const SettingsBytes& bytes);
    void Reset();

    const std::string& Path() const { return path_; }

    std::uint8_t showTraffic = 0;
    sork::LineChoice line;  // kept as the file has it, also outside the tables
    std::int32_t timeoutMs = kDefaultTimeoutMs;

private:
    // The message with the settings file and the system's reason for errno below it.
    void ReportFailure(const char* message) const;
    // The program's folder as the forms folder, when it fits.
    void TakeProgramFolder();

    std::string programPath_;
    std::string path_;
    std::array<std::uint8_t, kFolderSize> folder_{};
};

}  // namespace zemtab::ui
