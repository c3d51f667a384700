#include "dispatcher/link/DeviceModel.h"

#include <algorithm>
#include <cmath>

#include "protocol/Constants.h"
#include "protocol/Encodings.h"
#include "protocol/Status.h"

namespace kordo {

namespace {

// The configuration bits that make a quantity configured: any one of them (the mass needs the
// volume or the density).
constexpr std::array<std::uint16_t, kQuantityCount> kQuantityMask = {
    kCfgLevel, kCfgVolume, kCfgWater, kCfgTemperature, kCfgDensity, kCfgVolume | kCfgDensity};

// Mass leaves the switch instead of returning there, so the function ends with a return on every
// path.
const Measure& measureOf(const ChannelRecord& c, Quantity q) {
    switch (q) {
        case Quantity::Level: return c.level;
        case Quantity::Volume: return c.volume;
        case Quantity::Water: return c.water;
        case Quantity::MeanTemp: return c.meanTemp;
        case Quantity::Density: return c.density;
        case Quantity::Mass: break;
    }
    return c.mass;
}

// One common bit is enough: the mass has the mask 0x24, so a configuration with only the volume
// bit 0x04 makes it configured.
bool configured(std::uint16_t config, Quantity q) {
    return (config & kQuantityMask[static_cast<int>(q)]) != 0;
}

// How a row's value travels in an answer.
enum class Coding { Tenths, HalfDegree, WholeByte, Word };

// One row of a channel's data: where its value stands, which configuration bits it needs (all of
// them) and its coding on the line.
struct RowDef {
    Measure ChannelRecord::*measure;  // null for the codes
    // Null for the measured rows. Exactly one of the two pointers is set, and GetRow and SetRow
    // use this one without a check whenever measure is null.
    std::uint16_t ChannelRecord::*code;
    std::uint16_t needs;
    bool hasError;
    Coding coding;
};

// The position in this table is the row number that callers pass, so an entry cannot be moved
// without changing what every row function means by that number.
constexpr std::array<RowDef, kRows> kRowDefs = {{
    {&ChannelRecord::level, nullptr, kCfgLevel, true, Coding::Tenths},
    {&ChannelRecord::volume, nullptr, kCfgVolume, true, Coding::Tenths},
    {&ChannelRecord::water, nullptr, kCfgWater, true, Coding::WholeByte},
    {&ChannelRecord::meanTemp, nullptr, kCfgTemperature, true, Coding::HalfDegree},
    {&ChannelRecord::t1, nullptr, kCfgTemperature, false, Coding::HalfDegree},
    {&ChannelRecord::t2, nullptr, kCfgTemperature, false, Coding::HalfDegree},
    {&ChannelRecord::t3, nullptr, kCfgTemperature, false, Coding::HalfDegree},
    {&ChannelRecord::headTemp, nullptr, kCfgTemperature, true, Coding::HalfDegree},
    {&ChannelRecord::density, nullptr, kCfgDensity, true, Coding::Tenths},
    {&ChannelRecord::mass, nullptr, kCfgDensity | kCfgVolume, true, Coding::Tenths},
    {nullptr, &ChannelRecord::code1, kCfgLevel, false, Coding::Word},
    {nullptr, &ChannelRecord::code2, kCfgLevel, false, Coding::Word},
}};

// A code as the field gives it: a whole number 0 to 65535, the fraction cut off.
std::uint16_t codeFrom(double value) {
    // Written as a negation so that a NaN also gives 0; converting it to an integer would be
    // undefined. 12.9 gives 12, and 70000 is held at 65535 by the next line.
    if (!(value > 0)) return 0;
    if (value >= 65535.0) return 0xFFFF;
    return static_cast<std::uint16_t>(value);
}

// Writes bytes into an answer buffer, never past its end.
class AnswerWriter {
public:
    explicit AnswerWriter(std::span<std::uint8_t> data) : data_(data) {}
    void Put(std::uint8_t byte) {
        if (at_ < data_.size()) data_[at_] = byte;
        // The position moves on even when the byte was dropped, so later bytes never slip into an
        // earlier place.
        ++at_;
    }
    void PutTenths(double value) {
        for (const std::uint8_t b : sork::EncodeTenths(value)) Put(b);
    }
    // The low byte goes first: 11608 is 0x2D58 and is written as 0x58, 0x2D.
    void PutWord(std::uint16_t value) {
        Put(static_cast<std::uint8_t>(value & 0xFF));
        Put(static_cast<std::uint8_t>(value >> 8));
    }

private:
    std::span<std::uint8_t> data_;
    std::size_t at_ = 0;
};

}  // namespace

// Even channels start without errors and odd ones with every flag set, and only channels 0 and 1
// have the connected bit. After Evaluate, channel 0 is ready and its configuration goes from 0xB7
// to 0xF7, channel 1 is connected but not ready, and the rest count as not configured. Since one
// channel is ready, the state goes from 0xA0 to 0xE0.
TDeviceModel::TDeviceModel() {
    for (int i = 0; i < kChannels; ++i) {
        ChannelRecord& c = channels[static_cast<std::size_t>(i)];
        const auto error = static_cast<std::uint16_t>(i % 2);
        const double n = i;
        c.level = {error, n + 573.8};
        c.volume = {error, 10 * n + 3000.2};
        c.water = {error, 25.0};
        c.meanTemp = {error, n + 17.3};
        c.density = {error, 2 * n + 765.4};
        c.mass = {error, 100 * n + 2345.6};
        c.t1 = {error, 3 * n - 5.5};
        c.t2 = {error, 3 * n - 4.5};
        c.t3 = {error, 3 * n - 3.5};
        c.headTemp = {error, 3 * n - 2.5};
        c.code1 = 11608;
        c.code2 = 16006;
        config[static_cast<std::size_t>(i)] = i < 2 ? 0xB7 : 0x13;
    }
    state = 0xA0;
    version = {5, 1, 6};
    Evaluate();
}

// One configured quantity without an error is enough. The three sensors and the head temperature
// are not in Quantity, so their flags have no effect. The channel must be 0 to 15, as it is not
// checked here.
bool TDeviceModel::channelReady(int channel) const {
    const std::uint16_t cfg = config[static_cast<std::size_t>(channel)];
    if ((cfg & kCfgConnected) == 0) return false;
    const ChannelRecord& c = channels[static_cast<std::size_t>(channel)];
    for (int k = 0; k < kQuantityCount; ++k) {
        const auto q = static_cast<Quantity>(k);
        if (configured(cfg, q) && measureOf(c, q).error == 0) return true;
    }
    return false;
}

// The ready bits are written but never read here, so running it again without a change gives the
// same result.
void TDeviceModel::Evaluate() {
    if ((state & kStateInitDone) == 0) {
        globalStatus = sork::kStatusInitialising;
        // Quantity statuses and ready bits keep their earlier values here. Answer looks at
        // globalStatus first, so those statuses are not sent while initialisation lasts.
        return;
    }
    globalStatus = sork::kStatusReady;
    // Every channel's readiness is known before any status is given, so the system's readiness
    // is the same for every channel whatever their order.
    std::array<bool, kChannels> ready{};
    bool anyReady = false;
    for (int i = 0; i < kChannels; ++i) {
        ready[static_cast<std::size_t>(i)] = channelReady(i);
        anyReady = anyReady || ready[static_cast<std::size_t>(i)];
    }
    const bool systemReady = (state & kStateUnitReady) != 0 && anyReady;

    for (int i = 0; i < kChannels; ++i) {
        ChannelRecord& c = channels[static_cast<std::size_t>(i)];
        std::uint16_t& cfg = config[static_cast<std::size_t>(i)];
        for (int k = 0; k < kQuantityCount; ++k) {
            const auto q = static_cast<Quantity>(k);
            // Not ready: the whole system, or the quantity's measurement; not configured: the
            // channel is not connected or the quantity has none of its bits.
            const bool answered = (cfg & kCfgConnected) != 0 && configured(cfg, q);
            // The order of the cases matters: while the system is not ready, even an unconfigured
            // quantity gets this status. With the system ready, a configured quantity whose error
            // flag is set keeps it too.
            int status = sork::kStatusNotReady;
            if (systemReady && !answered) {
                status = sork::kStatusNotConfigured;
            } else if (systemReady && measureOf(c, q).error == 0) {
                status = sork::kStatusReady;
            }
            c.quantityStatus[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(status);
        }
        // This bit follows the channel's own measurements alone, so it can be set while the unit
        // is not ready.
        if (ready[static_cast<std::size_t>(i)]) {
            cfg |= kCfgReady;
        } else {
            cfg &= static_cast<std::uint16_t>(~kCfgReady);
        }
    }
    if (systemReady) {
        state |= kStateGaugeReady;
    } else {
        state &= static_cast<std::uint16_t>(~kStateGaugeReady);
    }
}

int TDeviceModel::Answer(std::uint8_t code, std::uint8_t channel,
                         std::span<std::uint8_t> data) const {
    // Clearing first means that an error status, or an answer shorter than the buffer, leaves
    // zeros instead of old bytes.
    std::fill(data.begin(), data.end(), std::uint8_t{0});
    AnswerWriter out(data);
    // This code and 0x10 are answered before globalStatus is looked at, so they succeed during
    // initialisation as well.
    if (code == 0x07) {
        for (const std::uint16_t digit : version) out.Put(static_cast<std::uint8_t>(digit));
        return sork::kStatusReady;
    }
    if (code == 0x10) {
        out.Put(sork::kLinkCheckByte);
        return sork::kStatusReady;
    }

    const ChannelRecord& c = channels[channel & 0x0F];
    const bool channelRequest = code >= 0x20;
    int status = globalStatus;
    // For a channel request the quantity's status replaces the global one. The codes go by the
    // level's status and the head temperature by the mean temperature's, since neither has an
    // entry in Quantity.
    if (status == sork::kStatusReady && channelRequest) {
        switch (code & 0xF0) {
            case 0x20:
            case 0x70: status = c.Status(Quantity::Level); break;
            case 0x30:
            case 0x60: status = c.Status(Quantity::MeanTemp); break;
            case 0x40: status = c.Status(Quantity::Water); break;
            case 0x50: status = c.Status(Quantity::Density); break;
            case 0x80: status = c.Status(Quantity::Volume); break;
            case 0xB0: status = c.Status(Quantity::Mass); break;
            // Reached only when globalStatus is ready; before that, an unknown code of 0x20 or
            // more gets the global status.
            default: return sork::kStatusUnknownCommand;
        }
    }
    if (status != sork::kStatusReady) return status;

    switch (channelRequest ? (code & 0xF0) : code) {
        case 0x11:
            // All 16 channels go out whichever one was addressed, one low byte each.
            for (const std::uint16_t cfg : config) out.Put(static_cast<std::uint8_t>(cfg));
            break;
        case 0x14: out.Put(static_cast<std::uint8_t>(state)); break;
        case 0x20: out.PutTenths(c.level.value); break;
        case 0x30:
            // The order on the line is the three sensors and then the mean, the same order in
            // which the client model decodes them.
            for (const Measure* t : {&c.t1, &c.t2, &c.t3, &c.meanTemp})
                out.Put(sork::EncodeHalfDegree(t->value));
            break;
        case 0x40: out.Put(sork::EncodeWholeByte(c.water.value)); break;
        case 0x50: out.PutTenths(c.density.value); break;
        case 0x60: out.Put(sork::EncodeHalfDegree(c.headTemp.value)); break;
        case 0x70:
            out.PutWord(c.code1);
            out.PutWord(c.code2);
            break;
        case 0x80: out.PutTenths(c.volume.value); break;
        case 0xB0: out.PutTenths(c.mass.value); break;
        case 0x0C:
        case 0x15:
        case 0x16: break;  // zero bytes
        default: return sork::kStatusUnknownCommand;
    }
    return sork::kStatusReady;
}

const char* TDeviceModel::RowName(int row) {
    static const char* const kNames[kRows] = {"Уровень",   "Объем",  "Вода",   "Темп.средн",
                                              "Темп.1",    "Темп.2", "Темп.3", "Темп.головы",
                                              "Плотность", "Масса",  "Код1",   "Код2"};
    return row >= 0 && row < kRows ? kNames[row] : "";
}

bool TDeviceModel::RowHasError(int row) {
    return row >= 0 && row < kRows && kRowDefs[static_cast<std::size_t>(row)].hasError;
}

double TDeviceModel::LineValue(int row, double value) {
    // A row outside the table has no coding, so the value comes back unchanged.
    if (row < 0 || row >= kRows) return value;
    switch (kRowDefs[static_cast<std::size_t>(row)].coding) {
        // Encoding and decoding with the line's own functions makes the result match what Answer
        // sends, rounding included.
        case Coding::Tenths: return sork::DecodeTenths(sork::EncodeTenths(value).data());
        case Coding::HalfDegree: return sork::DecodeHalfDegree(sork::EncodeHalfDegree(value));
        case Coding::WholeByte: return sork::EncodeWholeByte(value);
        case Coding::Word: break;
    }
    return codeFrom(value);
}

TDeviceModel::RowField TDeviceModel::FieldOf(int row) {
    if (row < 0 || row >= kRows) return {0, 0, 0, false};
    switch (kRowDefs[static_cast<std::size_t>(row)].coding) {
        case Coding::Tenths: return {0, 100000, 1, false};
        case Coding::HalfDegree: return {-50, 40, 1, true};
        case Coding::WholeByte: return {0, 255, 0, false};
        case Coding::Word: break;
    }
    return {0, 65535, 0, false};
}

bool TDeviceModel::GetRow(int channel, int row, double& value, std::uint16_t& error) const {
    // On this return value and error are left untouched. For a valid row they are filled even when
    // the result is false because the row is not shown.
    if (channel < 0 || channel >= kChannels || row < 0 || row >= kRows) return false;
    const RowDef& def = kRowDefs[static_cast<std::size_t>(row)];
    const ChannelRecord& c = channels[static_cast<std::size_t>(channel)];
    if (def.measure != nullptr) {
        const Measure& m = c.*def.measure;
        value = m.value;
        error = def.hasError ? m.error : 0;
    } else {
        value = c.*def.code;
    }
    const std::uint16_t cfg = config[static_cast<std::size_t>(channel)];
    // All needed bits must be set: the mass needs 0x24, so 0xB7 shows it, while 0x84 has only the
    // volume bit and does not.
    return (cfg & kCfgConnected) != 0 && (cfg & def.needs) == def.needs;
}

void TDeviceModel::SetRow(int channel, int row, double value, std::uint16_t error) {
    if (channel < 0 || channel >= kChannels || row < 0 || row >= kRows) return;
    const RowDef& def = kRowDefs[static_cast<std::size_t>(row)];
    ChannelRecord& c = channels[static_cast<std::size_t>(channel)];
    if (def.measure != nullptr) {
        Measure& m = c.*def.measure;
        // The value is stored as given, without range check or rounding; the line's coding is
        // applied only when an answer is built.
        m.value = value;
        if (def.hasError) m.error = error;
    } else {
        c.*def.code = codeFrom(value);
    }
}

}  // namespace kordo
