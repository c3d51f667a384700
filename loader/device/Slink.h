// SLINK: one operator command against the unit (write the project's tables, read the unit's
// tables, or clear them): opens the link, identifies the unit, runs its driver, carries out what
// the unit's version needs after a write or a clear, and turns the outcome into a result text and,
// on failure, a message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "loader/device/Device.h"

namespace zemtab {

inline constexpr const char* kPowerWarning =
    "Внимание !\nЧтобы записанный проект стал активным,\nнеобходимо переключить питание 'Ортаны'.";

// The operator's text for a result code.
const char* ResultText(int resultCode);

// Below the result text of an operation the operator stopped, and its result text in the journal.
inline constexpr const char* kStoppedText = "Остановлено оператором";
// Below the result text of a write or clear that failed once it had begun to write the unit's
// memory, followed by the restore hint.
inline constexpr const char* kDamagedText = "Таблицы Ортаны могут быть повреждены.";

class SLINK {
public:
    // Applies the stored link settings, which opens the port.
    explicit SLINK(Link& link);
    // Closes the port.
    ~SLINK();
    SLINK(const SLINK&) = delete;
    SLINK& operator=(const SLINK&) = delete;

    // group: the tables a write takes or a read fills (the caller owns it); none for clear.
    void SetOperation(std::uint8_t operation, GROUPTAB* group);
    // What tells the operator how to give the unit its old tables back, shown below kDamagedText
    // when a write or clear fails half-way (see BackupRestoreHint).
    void SetRestoreHint(const std::string& hint) { restoreHint_ = hint; }
    void Run();
    // Only identifies the unit (zemtab-cli identify): the texts as Run leaves them, with result
    // code 81 for a version without a driver; no driver runs.
    void Identify();

    bool Succeeded() const { return device_.ResultCode() == 0; }
    int ResultCode() const { return device_.ResultCode(); }
    const std::string& ResultText() const { return resultText_; }
    const std::string& VersionText() const { return versionText_; }
    // The unit's row once identified.
    std::optional<int> Row() const { return row_; }
    // The CRC-32 of the packed table data a write sent or a read received whole; none when no
    // table data moved.
    std::optional<std::uint32_t> TableDataCrc() const { return device_.TableDataCrc(); }
    // The operation failed because the operator stopped it.
    bool StoppedByOperator() const { return !Succeeded() && link_->Stopped(); }
    // A write or clear failed after it had begun to write the unit's memory.
    bool MayHaveDamaged() const;

private:
    // Identifies the unit and takes its row and version text; true when it answered.
    bool ReadUnitId();
    void Finish();

    Link* link_;
    GROUPTAB* group_ = nullptr;
    std::uint8_t operation_ = kOpWrite;
    std::string resultText_;
    std::string versionText_;
    std::string restoreHint_;
    std::optional<int> row_;
    Device device_;
};

}  // namespace zemtab
