// JoinLines: the texts of a choice list in one text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/JoinLines.h"
#include "protocol/PortName.h"

namespace {

// Checks that joining puts a carriage return between neighbouring texts and none after the last,
// for an empty list, one text, the port names and empty texts.
TEST(JoinLines, CarriageReturnBetweenNotAfter) {
    const std::vector<std::string> none;
    const std::vector<std::string> one = {"COM1"};
    std::vector<std::string> ports;
    ports.reserve(sork::kPortCount);
    for (int i = 0; i < sork::kPortCount; ++i) ports.push_back(sork::PortName(i));
    EXPECT_EQ(sork::JoinLines(none), "");
    EXPECT_EQ(sork::JoinLines(one), "COM1");
    EXPECT_EQ(sork::JoinLines(ports), "COM1\rCOM2\rCOM3\rCOM4\rCOM5\rCOM6\rCOM7\rCOM8");
    // Empty texts still count as entries, so two of them leave just the separator between them.
    EXPECT_EQ(sork::JoinLines(std::vector<std::string>{"", ""}), "\r");
}

}  // namespace
