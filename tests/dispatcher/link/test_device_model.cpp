// The emulated system's model: its initial answers, Evaluate after each change an operator can
// make, and the rows of a channel's data.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dispatcher/link/DeviceModel.h"
#include "protocol/Commands.h"

namespace kordo {
namespace {

struct Answered {
    int status;
    std::vector<std::uint8_t> data;
};

// The model's answer to a command byte as the server decodes it, with a buffer of the command's
// length.
Answered ask(const TDeviceModel& model, std::uint8_t byte) {
    const sork::DecodedCommand d = sork::KordoCommands().Decode(byte);
    std::vector<std::uint8_t> data(d.descriptor->length, 0xEE);
    const int status = model.Answer(d.descriptor->code, d.address, data);
    if (status != 0) data.clear();
    return {status, data};
}

using Bytes = std::vector<std::uint8_t>;

TEST(DeviceModel, InitialModelAnswersChannelZeroWithItsValues) {
    const TDeviceModel model;
    struct Case {
        std::uint8_t byte;
        Bytes data;
    };
    const Case cases[] = {
        {0x07, {5, 1, 6}},
        {0x10, {0x5A}},
        {0x0C, {}},
        {0x14, {0xE0}},
        {0x15, {0, 0, 0, 0, 0}},
        {0x16, {0, 0}},
        {0x20, {0x3D, 0x02, 0x08}},        // 573.8
        {0x30, {0x8B, 0x89, 0x87, 0x22}},  // -5.5, -4.5, -3.5, 17.3
        {0x40, {25}},                      // water
        {0x50, {0xFD, 0x02, 0x04}},        // 765.4
        {0x60, {0x85}},                    // head -2.5
        {0x70, {0x58, 0x2D, 0x86, 0x3E}},  // 11608, 16006
        {0x80, {0xB8, 0x0B, 0x02}},        // 3000.2
        {0xB0, {0x29, 0x09, 0x06}},        // 2345.6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        const Answered a = ask(model, c.byte);
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(a.data, c.data);
    }
    Bytes config(16, 0x13);
    config[0] = 0xF7;  // connected and ready
    config[1] = 0xB7;  // connected, every quantity in error
    EXPECT_EQ(ask(model, 0x11).data, config);
}

TEST(DeviceModel, InitialModelOddChannelsFailAndUnconnectedOnesAreNotConfigured) {
    const TDeviceModel model;
    for (const std::uint8_t request : {0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0xB0}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(ask(model, request | 1).status, 4);
        for (std::uint8_t ch = 2; ch < 16; ++ch) EXPECT_EQ(ask(model, request | ch).status, 255);
    }
}

TEST(DeviceModel, InitialisingAnswersEveryDataRequest254ButLinkCheckAndVersion) {
    TDeviceModel model;
    model.state &= static_cast<std::uint16_t>(~kStateInitDone);
    model.Evaluate();
    for (const std::uint8_t byte : {0x11, 0x14, 0x0C, 0x15, 0x16, 0x20, 0x23, 0x30, 0x80, 0xB0}) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(ask(model, byte).status, 254);
    }
    EXPECT_EQ(ask(model, 0x10).data, Bytes{0x5A});
    EXPECT_EQ(ask(model, 0x07).data, (Bytes{5, 1, 6}));
    // Once initialised again, the channels answer as before.
    model.state |= kStateInitDone;
    model.Evaluate();
    EXPECT_EQ(ask(model, 0x20).status, 0);
    EXPECT_EQ(ask(model, 0x21).status, 4);
}

TEST(DeviceModel, UnitNotReadyMakesEveryQuantityFailAndClearsTheGaugeReadyBit) {
    TDeviceModel model;
    model.state &= static_cast<std::uint16_t>(~kStateUnitReady);
    model.Evaluate();
    EXPECT_EQ(ask(model, 0x14).data, Bytes{0x20});
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        for (const std::uint8_t request : {0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0xB0})
            EXPECT_EQ(ask(model, request | ch).status, 4) << int(request | ch);
    }
}

TEST(DeviceModel, NoReadyChannelLeftMakesTheSystemNotReadyForEveryChannel) {
    TDeviceModel model;
    // Channel 1 has all its errors set; disconnecting channel 0 leaves no ready channel, and the
    // first channel evaluated must already see that.
    model.config[0] &= static_cast<std::uint16_t>(~kCfgConnected);
    model.Evaluate();
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(ask(model, 0x20 | ch).status, 4) << int(ch);
        EXPECT_EQ(model.config[ch] & kCfgReady, 0);
    }
    EXPECT_EQ(model.state & kStateGaugeReady, 0);
    // Clearing channel 1's level error makes it and the system ready again.
    model.channels[1].level.error = 0;
    model.Evaluate();
    EXPECT_EQ(ask(model, 0x21).status, 0);
    EXPECT_EQ(ask(model, 0x31).status, 4);    // its temperature still in error
    EXPECT_EQ(ask(model, 0x20).status, 255);  // channel 0 is not connected
    EXPECT_EQ(ask(model, 0x14).data, Bytes{0xE0});
}

TEST(DeviceModel, MassNeedsVolumeOrDensityButItsRowNeedsBoth) {
    struct Case {
        std::uint16_t config;
        int massStatus;
        bool massRow;
    };
    const Case cases[] = {
        {0x80 | kCfgLevel | kCfgVolume, 0, false},
        {0x80 | kCfgLevel | kCfgDensity, 0, false},
        {0x80 | kCfgLevel | kCfgVolume | kCfgDensity, 0, true},
        {0x80 | kCfgLevel, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        TDeviceModel model;
        model.config[0] = c.config;
        model.Evaluate();
        EXPECT_EQ(ask(model, 0xB0).status, c.massStatus);
        double value = 0;
        std::uint16_t error = 7;
        EXPECT_EQ(model.GetRow(0, 9, value, error), c.massRow);
        EXPECT_DOUBLE_EQ(value, 2345.6);
        EXPECT_EQ(error, 0);
    }
    TDeviceModel model;
    model.channels[0].mass.error = 1;
    model.Evaluate();
    EXPECT_EQ(ask(model, 0xB0).status, 4);
    EXPECT_EQ(ask(model, 0x20).status, 0);
}

TEST(DeviceModel, TemperatureSensorErrorsTakeNoPart) {
    TDeviceModel model;
    model.channels[0].t1.error = 1;
    model.channels[0].headTemp.error = 1;
    model.Evaluate();
    EXPECT_EQ(ask(model, 0x30).status, 0);
    EXPECT_EQ(ask(model, 0x60).status, 0);
    model.channels[0].meanTemp.error = 1;
    model.Evaluate();
    EXPECT_EQ(ask(model, 0x30).status, 4);
    EXPECT_EQ(ask(model, 0x60).status, 4);
    EXPECT_EQ(ask(model, 0x20).status, 0);
}

TEST(DeviceModel, RowsAreAvailableByConnectionAndConfiguration) {
    const TDeviceModel model;
    // Channel 0 (0xB7) has every quantity; channel 2 (0x13) is not connected.
    for (int row = 0; row < kRows; ++row) {
        double v = 0;
        std::uint16_t e = 0;
        EXPECT_TRUE(model.GetRow(0, row, v, e)) << row;
        EXPECT_FALSE(model.GetRow(2, row, v, e)) << row;
    }
    TDeviceModel water;
    water.config[0] = kCfgConnected | kCfgWater;
    const std::vector<bool> expected = {false, false, true,  false, false, false,
                                        false, false, false, false, false, false};
    for (int row = 0; row < kRows; ++row) {
        double v = 0;
        std::uint16_t e = 0;
        EXPECT_EQ(water.GetRow(0, row, v, e), expected[static_cast<std::size_t>(row)]) << row;
    }
    double v = 1;
    std::uint16_t e = 1;
    EXPECT_FALSE(model.GetRow(0, 12, v, e));
    EXPECT_FALSE(model.GetRow(16, 0, v, e));
}

TEST(DeviceModel, SetRowStoresValuesAndOnlyTheFlagsTheRowHas) {
    TDeviceModel model;
    model.SetRow(1, 0, 1234.5, 0);
    model.SetRow(1, 4, 10.0, 0);  // no flag of its own: t1's stays set
    model.SetRow(1, 7, -3.0, 0);
    model.SetRow(1, 10, 65535.9, 1);
    model.SetRow(1, 11, -5.0, 1);
    model.SetRow(1, 12, 99.0, 0);  // ignored
    const ChannelRecord& c = model.channels[1];
    EXPECT_DOUBLE_EQ(c.level.value, 1234.5);
    EXPECT_EQ(c.level.error, 0);
    EXPECT_DOUBLE_EQ(c.t1.value, 10.0);
    EXPECT_EQ(c.t1.error, 1);
    EXPECT_DOUBLE_EQ(c.headTemp.value, -3.0);
    EXPECT_EQ(c.headTemp.error, 0);
    EXPECT_EQ(c.code1, 65535);
    EXPECT_EQ(c.code2, 0);

    double v = 0;
    std::uint16_t e = 9;
    model.GetRow(1, 4, v, e);
    EXPECT_EQ(e, 0);  // the sensors' flags read as 0
    e = 9;
    model.GetRow(1, 10, v, e);
    EXPECT_DOUBLE_EQ(v, 65535.0);
    EXPECT_EQ(e, 9);  // the codes leave the flag alone
    model.SetRow(1, 10, 123.7, 0);
    EXPECT_EQ(model.channels[1].code1, 123);

    // The stored level is answered once evaluated.
    model.Evaluate();
    std::vector<std::uint8_t> data(3);
    EXPECT_EQ(model.Answer(0x20, 1, data), 0);
    EXPECT_EQ(data, (Bytes{0xD2, 0x04, 0x05}));
}

// Every row's field takes exactly what the line carries: both ends of its range go out unchanged,
// and one step beyond either end would not.
TEST(DeviceModel, FieldRangesAreWhatTheLineCarries) {
    for (int row = 0; row < kRows; ++row) {
        const TDeviceModel::RowField f = TDeviceModel::FieldOf(row);
        ASSERT_LT(f.minimum, f.maximum) << row;
        EXPECT_EQ(TDeviceModel::LineValue(row, f.minimum), f.minimum) << row;
        EXPECT_EQ(TDeviceModel::LineValue(row, f.maximum), f.maximum) << row;
    }
    EXPECT_NE(TDeviceModel::LineValue(2, 256), 256);       // water is one byte
    EXPECT_NE(TDeviceModel::LineValue(10, 65536), 65536);  // a code is one word
}

}  // namespace
}  // namespace kordo
