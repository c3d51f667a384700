// What the operator types into the server window's number fields is what the answers carry:
// every value with up to three decimals over each field's range, stored into the model and
// answered, against the line's encodings worked out in whole numbers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dispatcher/link/DeviceModel.h"
#include "dispatcher/widgets/EditPopup.h"
#include "protocol/Encodings.h"

namespace kordo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Integer-and-tenths of thousandths: the integer part cut, h the hundredths cut, tenths h / 10
// rounded at the hundredths (five and more up, so 0.95 of a unit gives ten tenths).
std::array<std::uint8_t, 3> tenthsOf(std::int64_t thousandths) {
    const auto integer = static_cast<std::uint32_t>(thousandths / 1000);
    const auto h = static_cast<unsigned>((thousandths % 1000) / 10);
    const unsigned tenths = h % 10 < 5 ? h / 10 : (h + 10) / 10;
    return {static_cast<std::uint8_t>(integer & 0xFF),
            static_cast<std::uint8_t>((integer >> 8) & 0xFF),
            static_cast<std::uint8_t>(((integer >> 12) & 0xF0) | tenths)};
}

// Half degrees of thousandths of a degree, cut towards zero; the sign in bit 7.
std::uint8_t halfDegreesOf(std::int64_t thousandths) {
    const std::int64_t t = 2 * thousandths / 1000;  // C++ division cuts towards zero
    return t < 0 ? static_cast<std::uint8_t>(-t | 0x80) : static_cast<std::uint8_t>(t);
}

// The text an operator types for thousandths: "12.950", "-0.005".
std::string typed(std::int64_t thousandths) {
    char text[32];
    const std::int64_t magnitude = thousandths < 0 ? -thousandths : thousandths;
    std::snprintf(text, sizeof text, "%s%lld.%03lld", thousandths < 0 ? "-" : "",
                  static_cast<long long>(magnitude / 1000),
                  static_cast<long long>(magnitude % 1000));
    return text;
}

// The value a field takes for thousandths: the number its popup reads from the typed text, the
// nearest double to the decimal, which a correctly rounded division gives as well (the sweeps
// over the whole ranges take the division; the strides read the typed text).
double valueOf(std::int64_t thousandths) {
    return static_cast<double>(thousandths) / 1000.0;
}

class TypedValues : public ::testing::Test {
protected:
    TypedValues() {
        // Channel 0 with every quantity and no errors.
        model.config[0] = 0xB7;
        model.channels[0].meanTemp.error = 0;
        model.Evaluate();
    }
    // The answer data to the request of channel 0 after the row was set to value.
    const Bytes& answer(int row, double value, std::uint8_t code) {
        model.SetRow(0, row, value, 0);
        data.assign(lengthOf(code), 0);
        status = model.Answer(code, 0, data);
        return data;
    }
    static std::size_t lengthOf(std::uint8_t code) {
        switch (code) {
            case 0x30:
            case 0x70: return 4;
            case 0x40:
            case 0x60: return 1;
            default: return 3;
        }
    }

    TDeviceModel model;
    Bytes data;
    int status = -1;
};

// The tenths encoding over the range of level, volume, density and mass, 0 to 100000, in four
// parts that run side by side.
class TenthsSweep : public ::testing::TestWithParam<int> {};

TEST_P(TenthsSweep, EveryValueWithThreeDecimalsIsSentRoundedAtTheHundredths) {
    constexpr std::int64_t kPart = 25000000;
    const std::int64_t first = GetParam() * kPart;
    const std::int64_t last = GetParam() == 3 ? 100000000 : first + kPart - 1;
    int wrong = 0;
    for (std::int64_t n = first; n <= last && wrong < 5; ++n) {
        const std::array<std::uint8_t, 3> got = sork::EncodeTenths(valueOf(n));
        if (got != tenthsOf(n)) {
            ADD_FAILURE() << typed(n) << " sent as " << int(got[0]) << " " << int(got[1]) << " "
                          << int(got[2]);
            ++wrong;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Quarters, TenthsSweep, ::testing::Range(0, 4));

TEST_F(TypedValues, TenthsRowsSendTheTypedDecimalRoundedAtTheHundredths) {
    // The model's rows of level, volume, density and mass hold what the field gives and answer
    // with the encoding: on a stride that still meets every hundredth and thousandth digit.
    int wrong = 0;
    struct Row {
        int row;
        std::uint8_t code;
    };
    for (const Row& r : {Row{0, 0x20}, Row{1, 0x80}, Row{8, 0x50}, Row{9, 0xB0}}) {
        SCOPED_TRACE(r.row);
        for (std::int64_t n = 0; n <= 100000000 && wrong < 5; n += 1009) {
            const std::array<std::uint8_t, 3> want = tenthsOf(n);
            if (answer(r.row, ReadNumber(typed(n)), r.code) != Bytes(want.begin(), want.end()) ||
                status != 0) {
                ADD_FAILURE() << typed(n) << " answered wrongly";
                ++wrong;
            }
        }
    }
    EXPECT_EQ(answer(0, ReadNumber("0.95"), 0x20), (Bytes{0x00, 0x00, 0x0A}));
    EXPECT_EQ(answer(0, ReadNumber("12.95"), 0x20), (Bytes{0x0C, 0x00, 0x0A}));
    EXPECT_EQ(answer(0, ReadNumber("1.15"), 0x20), (Bytes{0x01, 0x00, 0x02}));
    EXPECT_EQ(answer(0, ReadNumber("573,8"), 0x20), (Bytes{0x3D, 0x02, 0x08}));
}

TEST_F(TypedValues, TemperaturesSendTheTypedValueCutToHalfDegrees) {
    // The mean temperature, the three sensors and the head: -50 to 40.
    for (const int row : {3, 4, 5, 6, 7}) {
        SCOPED_TRACE(row);
        const std::uint8_t code = row == 7 ? 0x60 : 0x30;
        const std::size_t at = row == 7 ? 0 : (row == 3 ? 3 : static_cast<std::size_t>(row - 4));
        int wrong = 0;
        for (std::int64_t n = -50000; n <= 40000 && wrong < 5; ++n) {
            const Bytes& got = answer(row, ReadNumber(typed(n)), code);
            if (status != 0 || got[at] != halfDegreesOf(n)) {
                ADD_FAILURE() << typed(n) << " sent as " << int(got[at]);
                ++wrong;
            }
        }
    }
    EXPECT_EQ(answer(7, ReadNumber("-0.0"), 0x60), Bytes{0x00});
    EXPECT_EQ(answer(7, ReadNumber("39.99"), 0x60), Bytes{0x4F});
    EXPECT_EQ(answer(7, ReadNumber("-5,5"), 0x60), Bytes{0x8B});
}

TEST_F(TypedValues, WaterAndCodesSendTheWholeNumberTyped) {
    int wrong = 0;
    for (std::int64_t n = 0; n <= 255000 && wrong < 5; ++n) {
        const Bytes& got = answer(2, ReadNumber(typed(n)), 0x40);
        if (status != 0 || got[0] != n / 1000) {
            ADD_FAILURE() << typed(n) << " sent as " << int(got[0]);
            ++wrong;
        }
    }
    // Codes, 0 to 65535: the whole number as the model keeps it over the whole range, and as
    // the answer carries it on a stride.
    for (std::int64_t n = 0; n <= 65535000 && wrong < 5; ++n) {
        const std::int64_t whole = n / 1000;
        if (TDeviceModel::LineValue(10, valueOf(n)) != static_cast<double>(whole)) {
            ADD_FAILURE() << typed(n) << " kept as " << TDeviceModel::LineValue(10, valueOf(n));
            ++wrong;
        }
    }
    for (const int row : {10, 11}) {
        SCOPED_TRACE(row);
        const std::size_t at = row == 10 ? 0 : 2;
        for (std::int64_t n = 0; n <= 65535000 && wrong < 5; n += 1009) {
            const Bytes& got = answer(row, ReadNumber(typed(n)), 0x70);
            const std::int64_t code = got[at] | (got[at + 1] << 8);
            if (status != 0 || code != n / 1000) {
                ADD_FAILURE() << typed(n) << " sent as " << code;
                ++wrong;
            }
        }
    }
}

TEST(LineValue, IsWhatTheAnswerCarries) {
    struct Case {
        int row;
        double typed;
        double shown;
    } cases[] = {
        {0, 12.95, 13.0}, {0, 0.95, 1.0},   {0, 1.15, 1.2},       {1, 99999.96, 100000.0},
        {2, 25.7, 25.0},  {2, 300, 255},    {3, 39.99, 39.5},     {7, -0.2, 0.0},
        {7, -5.75, -5.5}, {10, 12.7, 12.0}, {11, 65535.9, 65535}, {9, 2345.6, 2345.6},
    };
    for (const Case& c : cases) {
        const double shown = TDeviceModel::LineValue(c.row, c.typed);
        EXPECT_DOUBLE_EQ(shown, c.shown) << c.row << " " << c.typed;
        EXPECT_FALSE(std::signbit(TDeviceModel::LineValue(7, -0.0)));
    }
}

}  // namespace
}  // namespace kordo
