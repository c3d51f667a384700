#include "loader/device/Slink.h"

#include "loader/data/Prompt.h"
#include "loader/device/Identify.h"
#include "loader/device/UnitTable.h"
#include "protocol/Status.h"

namespace zemtab {

namespace {

struct ResultRow {
    int code;
    const char* text;
};

constexpr ResultRow kResultTexts[] = {
    {sork::kStatusReady, "Готов"},
    {kResultPacking, "Ошибка сжатия таблиц"},
    {kResultVersion, "Версия не поддерживается"},
    {kResultMemory, "Недостаточно памяти БВ!"},
    {sork::kStatusInitialising, "Инициализация системы"},
};

constexpr const char* kLinkFailureText = "Ошибка связи";

}  // namespace

const char* ResultText(int resultCode) {
    for (const ResultRow& r : kResultTexts)
        if (r.code == resultCode) return r.text;
    return kLinkFailureText;
}

SLINK::SLINK(Link& link) : link_(&link), device_(link) {
    link_->OpenLink();
}

SLINK::~SLINK() {
    link_->CloseLink();
}

void SLINK::SetOperation(std::uint8_t operation, GROUPTAB* group) {
    operation_ = operation;
    group_ = group;
}

bool SLINK::ReadUnitId() {
    versionText_ = kUnknownLabel;
    row_.reset();
    const UnitId id = IdentifyUnit(device_);
    if (!id.identified) return false;
    row_ = id.row;
    versionText_ = id.row ? UnitRowAt(*id.row).label : kUnknownLabel;
    return true;
}

void SLINK::Finish() {
    resultText_ = zemtab::ResultText(device_.ResultCode());
    if (device_.ResultCode() == 0) return;
    // Below the result text: why the port did not open (a wrong port is told from a dead unit),
    // or that the operator stopped the operation.
    // When a write or clear was cut off half-way, what that did to the unit and how to undo it.
    std::string detail = link_->PortFailure();
    if (detail.empty() && link_->Stopped()) detail = kStoppedText;
    // A failure on the line names the line, so that a wrong device is told from a dead unit.
    if (detail.empty() && resultText_ == std::string_view(kLinkFailureText))
        detail = link_->LineName();
    if (MayHaveDamaged()) {
        if (!detail.empty()) detail += '\n';
        detail += kDamagedText;
        if (!restoreHint_.empty()) detail += '\n' + restoreHint_;
    }
    CurrentPrompt().MessageDetailed({resultText_, detail});
}

bool SLINK::MayHaveDamaged() const {
    return !Succeeded() && (operation_ == kOpWrite || operation_ == kOpClear) &&
           device_.MemoryWritten();
}

void SLINK::Run() {
    if (ReadUnitId()) {
        device_.SetContext(operation_, group_);
        RunDriver(device_, row_);
    }
    if (device_.ResultCode() == 0 && row_ && (operation_ == kOpWrite || operation_ == kOpClear)) {
        switch (UnitRowAt(*row_).after) {
            case AfterWrite::Activation: device_.Activation(); break;
            case AfterWrite::PowerWarning: CurrentPrompt().Message(kPowerWarning); break;
            case AfterWrite::Nothing: break;
        }
    }
    Finish();
}

void SLINK::Identify() {
    if (ReadUnitId() && (!row_ || UnitRowAt(*row_).driver == Driver::None))
        device_.SetResultCode(kResultVersion);
    Finish();
}

}  // namespace zemtab
