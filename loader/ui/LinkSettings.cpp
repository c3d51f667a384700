/*
 * Turns the link settings and the forms folder into a fixed 275-byte record and back, and keeps
 * that record in a file whose place is worked out once, in the constructor. Load() brings the file
 * into memory through FromBytes() and goes to Create() when there is no file or its content is
 * refused. Create() and Write() both send Bytes() out through sork::ReplaceFile. File failures are
 * told through ReportFailure(), which reads errno, so errno has to survive from the failing call
 * until then.
 */
#include "loader/ui/LinkSettings.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

#include "loader/data/Prompt.h"
#include "protocol/FileStore.h"
#include "protocol/SystemReason.h"

namespace zemtab::ui {

namespace {

// Offsets of the record's fields.
constexpr std::size_t kShowTrafficAt = 4;
constexpr std::size_t kPortAt = 5;
constexpr std::size_t kBaudAt = 6;
constexpr std::size_t kParityAt = 7;
constexpr std::size_t kDataBitsAt = 8;
constexpr std::size_t kStopBitsAt = 9;
constexpr std::size_t kLineModeAt = 10;
// Four bytes, 11 to 14, so the folder field starts at 15 and ends at 15 + 260 = 275. These offsets
// are the file format: moving one makes existing files read wrongly.
constexpr std::size_t kTimeoutAt = 11;

// The system's program folders: a program installed there (by its package, or by root) keeps its
// settings with the user, not beside the program, even when the folder is writable.
constexpr const char* kSystemProgramFolders[] = {
    "/usr/bin/",        "/bin/",       "/usr/sbin/", "/sbin/", "/usr/local/bin/",
    "/usr/local/sbin/", "/usr/games/",
};

// Compares the whole text, so the folder needs the trailing slash that FolderOf() leaves:
// "/usr/bin/" matches, "/usr/bin" does not.
bool isSystemProgramFolder(const std::string& folder) {
    for (const char* f : kSystemProgramFolders)
        if (folder == f) return true;
    return false;
}

// A settings file is read whole; anything larger than this is not one.
constexpr std::size_t kMaxSettingsFile = std::size_t{1} << 20;

// The lowest byte goes first whatever the machine's own byte order: 2000 (0x7D0) is stored as D0
// 07 00 00.
void putLe32(SettingsBytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t getLe32(const SettingsBytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

}  // namespace

// path_ is made from the member, not from the parameter, which has been moved from by then. This
// needs programPath_ to stay declared before path_.
LinkSettings::LinkSettings(std::string programPath)
    : programPath_(std::move(programPath)), path_(SettingsPath(programPath_)) {}

std::string LinkSettings::SettingsPath(const std::string& programPath) {
    std::string named = envText("ZEMTAB_CONFIG");
    if (!named.empty()) return named;

    const std::filesystem::path program(programPath);
    const std::string folder = FolderOf(programPath);
    // A program path without a slash gives an empty folder; the current folder is then tested in
    // its place.
    if (!isSystemProgramFolder(folder) &&
        ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0) {
        std::filesystem::path cfg = program;
        cfg.replace_extension(".cfg");
        return cfg.string();
    }
    std::filesystem::path base(envText("XDG_CONFIG_HOME"));
    // An unset variable gives an empty path, which is not absolute either, so unset and relative
    // values share this branch. Without HOME the base is ".config" under the current folder.
    if (!base.is_absolute()) {
        const std::string home = envText("HOME");
        base = std::filesystem::path(home.empty() ? std::string(".") : home) / ".config";
    }
    return (base / "zemtab" / "zemtab.cfg").string();
}

std::string LinkSettings::IniPath(const std::string& settingsPath) {
    constexpr std::string_view kCfg = ".cfg";
    if (settingsPath.ends_with(kCfg))
        return settingsPath.substr(0, settingsPath.size() - kCfg.size()) + ".ini";
    return settingsPath + ".ini";
}

std::string LinkSettings::FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::optional<std::int32_t> LinkSettings::ParseTimeout(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || std::isdigit(static_cast<unsigned char>(text[i])) == 0)
        return std::nullopt;
    // The digits are held at 2147483648, one above the largest value, so that a negative number
    // can reach the smallest: "-99999999999" gives -2147483648 and "99999999999" gives 2147483647.
    // Holding after each digit also keeps the 64-bit value from overflowing on long input.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit) value = kLimit;
    }
    if (negative) return static_cast<std::int32_t>(-value);
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

void LinkSettings::Reset() {
    showTraffic = 0;
    line = {};
    timeoutMs = kDefaultTimeoutMs;
    folder_.fill(0);
}

SettingsBytes LinkSettings::Bytes() const {
    SettingsBytes b{};
    putLe32(b, 0, kSettingsMagic);
    b[kShowTrafficAt] = showTraffic;
    b[kPortAt] = line.port;
    b[kBaudAt] = line.baud;
    b[kParityAt] = static_cast<std::uint8_t>(line.parity);
    b[kDataBitsAt] = line.dataBits;
    b[kStopBitsAt] = line.stopBits;
    b[kLineModeAt] = line.lineMode;
    putLe32(b, kTimeoutAt, static_cast<std::uint32_t>(timeoutMs));
    std::memcpy(b.data() + kFolderOffset, folder_.data(), kFolderSize);
    return b;
}

bool LinkSettings::FromBytes(const SettingsBytes& b) {
    // The magic is tested before any member is touched, so a refused record leaves the object as
    // it was. The other fields are taken without a range check.
    if (getLe32(b, 0) != kSettingsMagic) return false;
    showTraffic = b[kShowTrafficAt];
    line.port = b[kPortAt];
    line.baud = b[kBaudAt];
    line.parity = static_cast<sork::Parity>(b[kParityAt]);
    line.dataBits = b[kDataBitsAt];
    line.stopBits = b[kStopBitsAt];
    line.lineMode = b[kLineModeAt];
    timeoutMs = static_cast<std::int32_t>(getLe32(b, kTimeoutAt));
    std::memcpy(folder_.data(), b.data() + kFolderOffset, kFolderSize);
    return true;
}

// Reads errno, so nothing that may change it can come between the failed call and this one.
void LinkSettings::ReportFailure(const char* message) const {
    CurrentPrompt().MessageDetailed({message, path_ + ": " + sork::SystemReason(errno)});
}

void LinkSettings::TakeProgramFolder() {
    folder_.fill(0);
    const std::string programFolder = FolderOf(programPath_);
    // The size must be strictly smaller so that a zero byte remains: 259 bytes fit, while 260
    // leave the field empty.
    if (programFolder.size() < kFolderSize)
        std::memcpy(folder_.data(), programFolder.data(), programFolder.size());
}

void LinkSettings::Load() {
    // The branches below choose by errno, so a value left by an earlier call must not be taken for
    // this read's.
    errno = 0;
    const std::optional<std::string> file = sork::ReadRegularFile(path_, kMaxSettingsFile);
    if (!file && (errno == ENOENT || errno == ENOTDIR)) {
        Create();
        return;
    }
    // Too large, a folder or a device is no settings file; any other error leaves a file that
    // may well be good, which a new one must not replace.
    if (!file && errno != EFBIG && errno != EISDIR && errno != EINVAL) {
        ReportFailure(kSettingsUnreadable);
        Reset();
        TakeProgramFolder();
        return;
    }
    SettingsBytes b{};
    // A longer file is accepted and its first 275 bytes are used; a shorter one goes on to the
    // damaged case.
    if (file && file->size() >= kSettingsSize) {
        std::memcpy(b.data(), file->data(), kSettingsSize);
        if (FromBytes(b)) return;
    }
    CurrentPrompt().Message(kSettingsCorrupt);
    // Create() writes what is in memory, so the defaults have to be set first.
    Reset();
    Create();
}

bool LinkSettings::Create() {
    // The file is made in one step with its final content, so that no empty or half-written
    // settings file is ever left behind.
    const std::string folder = FolderOf(path_);
    if (!folder.empty()) {
        // The error is not looked at here: if the folder is still missing, ReplaceFile fails and
        // that failure is reported.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    // Bytes() takes the folder from folder_, so the program's folder is put there before the write
    // and the earlier one is put back if the write fails.
    const std::array<std::uint8_t, kFolderSize> before = folder_;
    TakeProgramFolder();
    const SettingsBytes b = Bytes();
    if (!sork::ReplaceFile(path_,
                           std::string_view(reinterpret_cast<const char*>(b.data()), b.size()))) {
        folder_ = before;
        ReportFailure(kSettingsCreateFailed);
        return false;
    }
    return true;
}

bool LinkSettings::Write() {
    std::optional<std::string> file = sork::ReadRegularFile(path_, kMaxSettingsFile);
    if (!file) {
        ReportFailure(kSettingsWriteFailed);
        return false;
    }
    const SettingsBytes b = Bytes();
    // The whole file is read so that its tail can be written back: of 300 bytes the last 25 stay.
    // A short file is first filled with zeros to 275.
    if (file->size() < kSettingsSize) file->resize(kSettingsSize);
    std::memcpy(file->data(), b.data(), kSettingsSize);
    if (!sork::ReplaceFile(path_, *file)) {
        ReportFailure(kSettingsWriteFailed);
        return false;
    }
    return true;
}

std::string LinkSettings::FormsFolder() const {
    const auto* begin = reinterpret_cast<const char*>(folder_.data());
    return std::string(begin, ::strnlen(begin, kFolderSize));
}

bool LinkSettings::SetFormsFolder(const std::string& path) {
    const std::string folder = FolderOf(path);
    // FormsFolder() stops at the first zero byte, so a folder containing one could not be read
    // back whole.
    if (folder.size() >= kFolderSize || folder.find('\0') != std::string::npos) {
        CurrentPrompt().MessageDetailed(
            {kFolderTooLong, folder + "\n" + std::to_string(folder.size()) +
                                 " байт, а помещается " + std::to_string(kFolderSize - 1)});
        return false;
    }
    // Clearing first keeps the end of a longer earlier path out of the record.
    folder_.fill(0);
    std::memcpy(folder_.data(), folder.data(), folder.size());
    return Write();
}

}  // namespace zemtab::ui
