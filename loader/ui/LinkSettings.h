// The link settings and the forms folder as the settings dialog keeps them: one 275-byte record,
// the whole content of the settings file. A plain class, so the record, its file and its messages
// can be driven without a window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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

using SettingsBytes = std::array<std::uint8_t, kSettingsSize>;

class LinkSettings {
public:
    // programPath: the program file; it names the settings file and is the default forms folder.
    explicit LinkSettings(std::string programPath);

    // Where the settings of the program at programPath live: ZEMTAB_CONFIG when set; else the
    // program's path with ".cfg" when the program's folder is writable; else
    // $XDG_CONFIG_HOME/zemtab/zemtab.cfg (~/.config when XDG_CONFIG_HOME is unset or relative).
    static std::string SettingsPath(const std::string& programPath);
    // The folder part of path with its trailing separator ("" when it has none).
    static std::string FolderOf(const std::string& path);
    // The time-out text read as the "%d" scan format reads it: leading blanks, an optional sign,
    // the digits up to the first other character (saturated to 32 bits). nullopt without digits.
    static std::optional<std::int32_t> ParseTimeout(const std::string& text);

    // Reads the settings file, or creates it when there is none; a damaged one is reported and
    // replaced by the defaults.
    void Load();
    // Writes the record over the start of the existing file (a longer file keeps its tail); the
    // file is not created here. Reports a failure; the record in memory stays either way.
    bool Write();
    // A new file with the defaults in memory and the program's folder as the forms folder.
    bool Create();

    std::string FormsFolder() const;
    // Stores the folder part of path (its trailing separator kept) and writes the file. A folder
    // longer than the field holds is not stored: a shortened path would name another folder.
    void SetFormsFolder(const std::string& path);

    SettingsBytes Bytes() const;
    // Takes a record read from a file; false (nothing changed) when its magic is wrong.
    bool FromBytes(const SettingsBytes& bytes);
    void Reset();

    const std::string& Path() const { return path_; }

    std::uint8_t showTraffic = 0;
    std::uint8_t port = 0;
    std::uint8_t baud = 7;
    std::uint8_t parity = 2;
    std::uint8_t dataBits = 4;
    std::uint8_t stopBits = 0;
    std::uint8_t lineMode = 0;
    std::int32_t timeoutMs = 2000;

private:
    std::string programPath_;
    std::string path_;
    std::array<std::uint8_t, kFolderSize> folder_{};
};

}  // namespace zemtab::ui
