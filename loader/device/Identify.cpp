/*
 * Finds out which unit is connected and starts the driver for it. IdentifyUnit tells the cases
 * apart by the result code each query leaves in the device, and RunDriver turns the resulting row
 * into a driver and then into one of the two driver families.
 */
#include "loader/device/Identify.h"

#include "loader/device/CfgDriver.h"
#include "loader/device/Drv570.h"
#include "loader/device/UnitTable.h"
#include "protocol/Status.h"

namespace zemtab {

UnitId IdentifyUnit(Device& device) {
    device.VersionProbe();
    if (device.ResultCode() == sork::kStatusReady) {
        if (!device.Activation()) return {};
        return {true, kProbedRow};
    }
    // Only an unknown probe command leads on to the version read; other statuses end the
    // identification with their code kept.
    if (device.ResultCode() != sork::kStatusUnknownCommand) return {};

    std::array<std::uint8_t, 3> digits{};
    device.VersionRead(digits);
    if (device.ResultCode() == sork::kStatusUnknownCommand) {
        // Here the refusal itself identifies the unit, so its status is reset and does not look
        // like a failure to the caller.
        device.SetResultCode(sork::kStatusReady);
        return {true, kNoVersionRow};
    }
    if (device.ResultCode() != sork::kStatusReady) return {};
    return {true, FindUnitRow(VersionNumber(digits[0], digits[1], digits[2]))};
}

bool RunDriver(Device& device, std::optional<int> row) {
    const Driver driver = row ? UnitRowAt(*row).driver : Driver::None;
    if (const auto cfg = CfgBlockLayoutOf(driver)) return RunCfgBlockDriver(device, *cfg);
    if (const auto dir = DirBlockLayoutOf(driver)) return RunDrv570(device, *dir);
    device.SetResultCode(kResultVersion);
    return false;
}

}  // namespace zemtab
