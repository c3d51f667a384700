/*
 * Keeps a device name per port and one byte wait time in memory, and moves them to and from an INI
 * file through QSettings. Load() and Save() open the file anew for each call, so changes made by
 * Choose() and SetByteWaitMs() reach it only when Save() is called.
 */
#include "loader/ui/PortChoices.h"

#include <QSettings>
#include <QString>

#include "protocol/Pci.h"
#include "protocol/WholeNumber.h"

namespace zemtab::ui {

namespace {

constexpr const char* kGroup = "ports";
constexpr const char* kByteWaitKey = "link/ByteWaitMs";

bool ByteWaitInRange(std::int64_t ms) {
    return ms >= sork::kMinByteWaitMs && ms <= sork::kMaxByteWaitMs;
}

QString keyOf(int index) {
    return QString::fromStdString(sork::PortName(index));
}

}  // namespace

void PortChoices::Load() {
    QSettings ini(QString::fromStdString(path_), QSettings::IniFormat);
    ini.beginGroup(kGroup);
    for (int i = 0; i < sork::kPortCount; ++i)
        chosen_[static_cast<std::size_t>(i)] = ini.value(keyOf(i)).toString().toStdString();
    // The group must be closed first, or the next key would be looked up as
    // "ports/link/ByteWaitMs".
    ini.endGroup();
    // The file is the user's to edit: anything but a number in the range is the default.
    const auto ms = sork::ParseWholeNumber(
        ini.value(kByteWaitKey).toString().trimmed().toStdString(), sork::NumberForm::Digits,
        sork::kMinByteWaitMs, sork::kMaxByteWaitMs);
    byteWaitMs_ = ms ? static_cast<std::int32_t>(*ms) : 0;
}

// A value outside the range becomes 0, which Save() treats as no setting.
void PortChoices::SetByteWaitMs(std::int32_t ms) {
    byteWaitMs_ = ByteWaitInRange(ms) ? ms : 0;
}

bool PortChoices::Save() const {
    QSettings ini(QString::fromStdString(path_), QSettings::IniFormat);
    ini.beginGroup(kGroup);
    for (int i = 0; i < sork::kPortCount; ++i) {
        const std::string& device = chosen_[static_cast<std::size_t>(i)];
        // An empty choice removes the key, so an earlier device does not come back at the next
        // Load().
        if (device.empty())
            ini.remove(keyOf(i));
        else
            ini.setValue(keyOf(i), QString::fromStdString(device));
    }
    ini.endGroup();
    if (byteWaitMs_ == 0)
        ini.remove(kByteWaitKey);
    else
        ini.setValue(kByteWaitKey, byteWaitMs_);
    // QSettings may put off writing; only after sync() does status() tell whether the file took
    // the values.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

const std::string& PortChoices::Chosen(int index) const {
    // Static, because a reference to it is returned for an index outside the ports.
    static const std::string kNone;
    if (index < 0 || index >= sork::kPortCount) return kNone;
    return chosen_[static_cast<std::size_t>(index)];
}

void PortChoices::Choose(int index, std::string device) {
    if (index < 0 || index >= sork::kPortCount) return;
    chosen_[static_cast<std::size_t>(index)] = std::move(device);
}

std::string PortChoices::Device(int index) const {
    return sork::PortDevice(index, Chosen(index));
}

}  // namespace zemtab::ui
