// The client's decoding of answers and the texts it shows for them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dispatcher/link/ClientModel.h"
#include "dispatcher/link/DeviceModel.h"
#include "protocol/Commands.h"

namespace kordo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each case gets a new model, so no value carries over from one row to the next. All of them run
// as channel 3 with status 0, and only the code and data bytes decide the text.
TEST(ClientModel, AnswersShowAsTheirTexts) {
    struct Case {
        std::uint8_t code;
        Bytes data;
        std::string text;
    };
    // Level, volume and mass share one three-byte form: a word, low byte first, then a byte with
    // tenths in its low half and bits 16 and up in its high half. So 70 11 10 is 0x1170 + 0x10000
    // = 70000, and 0C 00 0A is 12 + 10/10 = 13.0. A temperature byte is a sign bit over half
    // degrees: 0x8B is -11/2 = -5.5.
    const Case cases[] = {
        {0x10, {0x5A}, "есть связь"},
        {0x10, {0x5B}, "нет связи"},
        {0x14, {0xE0}, "БВ готов, уровнемер готов"},
        {0x14, {0x80}, "БВ готов, уровнемер неготов"},
        {0x14, {0x40}, "БВ неготов, уровнемер готов"},
        {0x20, {0x3D, 0x02, 0x08}, "573.8 мм"},
        {0x20, {0x0C, 0x00, 0x0A}, "13.0 мм"},  // ten tenths
        {0x20, {0x70, 0x11, 0x10}, "70000.0 мм"},
        {0x30, {0x8B, 0x00, 0x01, 0x22}, "Т1 / Т2 / Т3 / Тср (гр.Ц) - -5.5 / 0 / 0.5 / 17"},
        {0x40, {0xFF}, "255 мм"},
        {0x50, {0xFD, 0x02, 0x04}, "765.4 кг/м3"},
        {0x60, {0x85}, "Тh (гр.Ц) - -2.5"},
        {0x70, {0x58, 0x2D, 0xFF, 0xFF}, "11608, 65535"},
        {0x80, {0x70, 0x11, 0x10}, "70000 литр"},
        {0x80, {0xB8, 0x0B, 0x02}, "3000.2 литр"},
        {0xB0, {0x70, 0x11, 0x10}, "70000 кг"},
        {0xB0, {0x29, 0x09, 0x06}, "2345.6 кг"},
    };
    for (const Case& c : cases) {
        TClientModel model(nullptr, nullptr);
        EXPECT_EQ(model.TakeAnswer(3, c.code, 0, c.data), c.text) << int(c.code);
    }
}

TEST(ClientModel, ConfigurationTextIsTheSelectedChannels) {
    struct Case {
        std::uint8_t config;
        std::string text;
    };
    // Bit 7 is the connection and bit 6 readiness, so 0xB7 is connected but not ready. With bit 7
    // clear, as in 0x7F, nothing else is listed even though other bits are set.
    const Case cases[] = {
        {0xFF, "канал включен,готов,уровень,объём,темп.,вода,плотн."},
        {0xB7, "канал включен,неготов,уровень,объём,темп.,вода,плотн."},
        {0xC4, "канал включен,готов,объём"},
        {0x88, "канал включен,неготов"},  // bit 3 carries nothing
        {0x7F, "канал выключен"},
    };
    for (const Case& c : cases) {
        TClientModel model(nullptr, nullptr);
        // The answer carries one byte for each of the 16 channels. Only byte 5 is filled, so a
        // decoder that indexed wrongly would store 0 in config[5].
        Bytes data(16, 0);
        data[5] = c.config;
        EXPECT_EQ(model.TakeAnswer(5, 0x11, 0, data), c.text);
        EXPECT_EQ(model.config[5], c.config);
    }
}

TEST(ClientModel, AnyOtherStatusShowsQuestionMarksAndKeepsTheModel) {
    TClientModel model(nullptr, nullptr);
    // A good level is stored first, to have something that a failed answer could overwrite.
    model.TakeAnswer(0, 0x20, 0, Bytes{0x3D, 0x02, 0x08});
    for (const int status : {4, 6, 12, 254, 255}) {
        EXPECT_EQ(model.TakeAnswer(0, 0x20, status, Bytes{}), "?????");
        EXPECT_EQ(model.TakeAnswer(0, 0x10, status, Bytes{}), "?????");
    }
    EXPECT_FLOAT_EQ(model.channels[0].level, 573.8F);
}

TEST(ClientModel, DecodedValuesLandInTheirChannel) {
    TClientModel model(nullptr, nullptr);
    model.TakeAnswer(7, 0x30, 0, Bytes{0x8B, 0x00, 0x01, 0x22});
    model.TakeAnswer(7, 0x70, 0, Bytes{0x01, 0x00, 0x02, 0x00});
    const ClientChannel& c = model.channels[7];
    EXPECT_FLOAT_EQ(c.t1, -5.5F);
    EXPECT_FLOAT_EQ(c.t2, 0.0F);
    EXPECT_FLOAT_EQ(c.t3, 0.5F);
    EXPECT_FLOAT_EQ(c.meanTemp, 17.0F);
    EXPECT_EQ(c.code1, 1);
    EXPECT_EQ(c.code2, 2);
    EXPECT_FLOAT_EQ(model.channels[6].t1, 0.0F);
}

// Sign and magnitude are separate, so 0x80 would come out as a minus zero and could print as "-0".
// 0x81 shows that the sign still counts once there is a magnitude: -1/2 = -0.5.
TEST(ClientModel, ASignWithoutAMagnitudeIsZero) {
    TClientModel model(nullptr, nullptr);
    EXPECT_EQ(model.TakeAnswer(0, 0x30, 0, Bytes{0x80, 0x80, 0x81, 0x00}),
              "Т1 / Т2 / Т3 / Тср (гр.Ц) - 0 / 0 / -0.5 / 0");
    EXPECT_EQ(model.TakeAnswer(0, 0x60, 0, Bytes{0x80}), "Тh (гр.Ц) - 0");
}

// What the emulated system's initial model answers reads back as its own values.
TEST(ClientModel, ReadsTheEmulatedSystemsAnswers) {
    const TDeviceModel device;
    struct Case {
        std::uint8_t code;
        std::string text;
    };
    // The mean temperature of 17.3 travels as 34 half degrees (0x22), so it reads back as 17.
    const Case cases[] = {
        {0x10, "есть связь"},
        {0x14, "БВ готов, уровнемер готов"},
        {0x11, "канал включен,готов,уровень,объём,темп.,вода,плотн."},
        {0x20, "573.8 мм"},
        {0x30, "Т1 / Т2 / Т3 / Тср (гр.Ц) - -5.5 / -4.5 / -3.5 / 17"},
        {0x40, "25 мм"},
        {0x50, "765.4 кг/м3"},
        {0x60, "Тh (гр.Ц) - -2.5"},
        {0x70, "11608, 16006"},
        {0x80, "3000.2 литр"},
        {0xB0, "2345.6 кг"},
    };
    TClientModel model(nullptr, nullptr);
    for (const Case& c : cases) {
        const sork::CMD_ENTRY& d = *sork::KordoCommands().Decode(c.code).descriptor;
        // Answer fills a buffer of the length the command table gives. Its status goes on to
        // TakeAnswer, so a refused request would show question marks and fail the comparison.
        Bytes data(d.length);
        const int status = device.Answer(d.code, 0, data);
        EXPECT_EQ(model.TakeAnswer(0, c.code, status, data), c.text) << int(c.code);
    }
}

}  // namespace
}  // namespace kordo
