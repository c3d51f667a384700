// The emulated level-gauge system of kordo's server: 16 measuring channels with their quantities,
// a configuration byte per channel and the system's state byte, and the answers to data requests
// that follow from them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "protocol/Commands.h"

namespace kordo {

// One measured quantity: a non-zero error flag means a measurement failure. The value is a
// double: a decimal the operator typed reaches the line's encodings as that decimal (a 32-bit
// float holds 12.95 so far below itself that it would go out as 12.9).
struct Measure {
    std::uint16_t error = 0;
    double value = 0;
};

// The quantities whose answer status Evaluate keeps, in this order.
enum class Quantity { Level, Volume, Water, MeanTemp, Density, Mass };
constexpr int kQuantityCount = 6;

struct ChannelRecord {
    std::array<std::uint16_t, kQuantityCount> quantityStatus{};  // 0, 4 or 255, by Quantity
    Measure level, volume, water, meanTemp, density, mass;
    Measure t1, t2, t3, headTemp;
    std::uint16_t code1 = 0;
    std::uint16_t code2 = 0;

    std::uint16_t Status(Quantity q) const { return quantityStatus[static_cast<int>(q)]; }
};

// Bits of a channel's configuration byte.
constexpr std::uint16_t kCfgLevel = 0x01;
constexpr std::uint16_t kCfgTemperature = 0x02;
constexpr std::uint16_t kCfgVolume = 0x04;
constexpr std::uint16_t kCfgWater = 0x10;
constexpr std::uint16_t kCfgDensity = 0x20;
constexpr std::uint16_t kCfgReady = 0x40;
constexpr std::uint16_t kCfgConnected = 0x80;

// Bits of the state byte.
constexpr std::uint16_t kStateInitDone = 0x20;
constexpr std::uint16_t kStateGaugeReady = 0x40;
constexpr std::uint16_t kStateUnitReady = 0x80;

constexpr int kChannels = 16;
// The rows of one channel's data as the server window shows them: 0 level, 1 volume, 2 water,
// 3 mean temperature, 4 to 6 the three sensors, 7 head temperature, 8 density, 9 mass, 10 and 11
// the two codes.
constexpr int kRows = 12;

class TDeviceModel {
public:
    // The initial model, evaluated once.
    TDeviceModel();

    // Recomputes globalStatus, every quantity status, every channel's ready bit and the level
    // gauge's ready bit from the configuration, the state and the error flags.
    void Evaluate();

    // Whether the emulated system answers the command: exactly the data requests (class 2), with
    // the table's length and direction.
    static bool Accepts(const sork::CMD_ENTRY& descriptor) {
        return descriptor.cls == sork::kClassData;
    }

    // The answer to the data request code (0x2n and the like by their high nibble, the full-byte
    // codes whole) for channel: the status, and with status 0 the data written into data, which
    // has the command's length.
    int Answer(std::uint8_t code, std::uint8_t channel, std::span<std::uint8_t> data) const;

    // Whether the row is shown for the channel (connected and the row's quantity configured).
    // value is the row's value; error the row's flag, 0 for the three sensors and untouched for
    // the codes.
    bool GetRow(int channel, int row, double& value, std::uint16_t& error) const;
    // Stores the row's value (the codes truncated to 16-bit whole numbers) and, where the row has
    // one, its error flag. Rows outside 0 to 11 are ignored.
    void SetRow(int channel, int row, double value, std::uint16_t error);

    // The row's name as the server window shows it ("Уровень", ..., "Код2"); a model file names
    // rows by it.
    static const char* RowName(int row);
    // Whether the row has an error flag of its own (rows 0 to 3 and 7 to 9).
    static bool RowHasError(int row);
    // The value of the row as the line carries it, which is what the answer sends for value:
    // tenths for level, volume, density and mass (0.95 of a unit and more as ten tenths, so 12.95
    // reads 13.0), half degrees truncated for the temperatures (39.99 reads 39.5), a whole byte
    // for water and a 16-bit whole number for the codes, both truncated.
    static double LineValue(int row, double value);

    // What a row's number field takes and shows, from the row's coding on the line: tenths 0 to
    // 100000 with one decimal, temperatures -50 to 40 with one decimal and a sign, water 0 to 255
    // and the codes 0 to 65535 with the stream's default decimals (precision 0).
    struct RowField {
        std::int32_t minimum;
        std::int32_t maximum;
        int precision;
        bool signedValue;
    };
    static RowField FieldOf(int row);

    std::uint16_t globalStatus = 0;  // 0, or 254 while the system is initialising
    std::array<ChannelRecord, kChannels> channels{};
    std::array<std::uint16_t, kChannels> config{};  // the low byte is the configuration byte
    std::uint16_t state = 0;                        // the low byte is the state byte
    std::array<std::uint16_t, 3> version{};         // the digits answered to 0x07

private:
    bool channelReady(int channel) const;
};

}  // namespace kordo
