#include "loader/device/Backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "loader/data/Eprj.h"
#include "loader/data/Grouptab.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "loader/device/Journal.h"
#include "protocol/SystemReason.h"

namespace zemtab {

namespace {

constexpr const char* kBackupFolder = "backups";
constexpr const char* kBackupExtension = ".fs";

// The form file writer tells its failures through the prompt; here they become the reason.
class CollectingPrompt final : public Prompt {
public:
    void Message(const std::string& text) override {
        if (!said.empty()) said += "; ";
        said += text;
    }
    PromptAnswer Confirm(const std::string& text, PromptButtons) override {
        Message(text);
        return PromptAnswer::No;
    }
    std::string ChooseFile(const std::string&, const std::string&, bool) override { return {}; }
    std::string said;
};

}  // namespace

std::string BackupFolder() {
    const std::string journal = JournalPath();
    if (journal.empty()) return {};
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(journal, ec).parent_path();
    if (ec) folder = std::filesystem::path(journal).parent_path();
    return (folder / kBackupFolder).string();
}

std::string BackupName(std::time_t when, const std::string& version) {
    std::tm utc{};
    char moment[32] = "00000000T000000Z";
    if (gmtime_r(&when, &utc) != nullptr)
        std::strftime(moment, sizeof moment, "%Y%m%dT%H%M%SZ", &utc);
    std::string unit;
    for (const char c : version) {
        const bool kept = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                          (c >= 'a' && c <= 'z') || c == '.' || c == '-';
        unit += kept ? c : '_';
    }
    while (!unit.empty() && unit.back() == '_') unit.pop_back();
    while (!unit.empty() && unit.front() == '_') unit.erase(0, 1);
    if (unit.empty()) unit = "unit";
    return std::string(moment) + '-' + unit + kBackupExtension;
}

bool SaveBackup(const GROUPTAB& unit, const std::string& version, std::string& path,
                std::string& error) {
    const std::string folderText = BackupFolder();
    if (folderText.empty()) {
        error = std::string("нет места для копии: не заданы ни ") + kJournalVariable + ", ни HOME";
        return false;
    }
    const std::filesystem::path folder(folderText);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = PrintableText(folderText) + ": " + sork::SystemReason(ec.value());
        return false;
    }
    EPROJECT project;
    project.TakeFromGroup(unit, kUnitProjectName);
    for (int i = 0; i < project.Count(); ++i) {
        if (project.CarryFaultOf(i) == CarryFault::None) continue;
        error = "таблица " + std::to_string(i + 1) + " не может быть сохранена в файле формы";
        return false;
    }
    // A name no file (and no link) has yet, taken by creating it: an earlier backup is never
    // replaced, not even one another write (to another unit of the same version) takes in the
    // same second.
    const std::string name = BackupName(std::time(nullptr), version);
    const std::string stem = name.substr(0, name.size() - std::string(kBackupExtension).size());
    std::filesystem::path target = folder / name;
    for (int n = 2;; ++n) {
        const int fd =
            ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        if (errno != EEXIST) {
            error = PrintableText(target.string()) + ": " + sork::SystemReason(errno);
            return false;
        }
        target = folder / (stem + '-' + std::to_string(n) + kBackupExtension);
    }
    path = target.string();
    const std::string taken = path;
    CollectingPrompt collected;
    PromptGuard guard(collected);
    errno = 0;
    if (!project.Save(path)) {
        const int reason = errno;
        ::unlink(taken.c_str());  // the empty file that held the name
        error = PrintableText(path) + ": " +
                (collected.said.empty() ? sork::SystemReason(reason) : collected.said);
        return false;
    }
    return true;
}

std::string BackupRestoreHint(const std::string& path, bool heldNone) {
    if (!path.empty())
        return "Прежние таблицы сохранены в файле " + PrintableText(path) +
               "; его запись вернёт их в Ортану.";
    if (heldNone) return "До записи таблиц в Ортане не было.";
    return "Резервная копия перед записью не снималась.";
}

}  // namespace zemtab
