/*
 * Checks the 221-byte settings record kept in kordo.env, first as bytes and then as a file. The
 * record tests call ToBytes and FromBytes directly and touch no disk. The file tests go through
 * loadEnvironment and saveEnvironment, which work on the globals displayMode, appPalettes and
 * channelIndex and on a file in the current folder. Their fixture therefore resets those globals
 * and changes folder before each test; the shadow size alone travels as an argument and a return
 * value.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dispatcher/shell/Environment.h"
#include "tests/support/TempDir.h"

namespace kordo {
namespace {

// Runs a test with a fresh temporary folder as the current folder and factory settings.
class EnvironmentFile : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
        displayMode = dmAuto;
        appPalettes = DefaultPalettes();
        channelIndex = 0;
    }
    // Runs before dir_ is destroyed, so the process has left the folder by then.
    void TearDown() override { std::filesystem::current_path(previous_); }
    std::filesystem::path file() const { return dir_ / "kordo.env"; }

    kit::test::TempDir dir_;
    std::filesystem::path previous_;
};

// Offsets follow from the field sizes: mode at 0, three palettes of 71 bytes at 2, 73 and 144,
// then shadow width at 215, height at 217 and channel at 219. Words are stored low byte first, so
// 0x0102 becomes 02 01.
TEST(EnvironmentRecord, ByteLayout) {
    EnvironmentRecord r;
    r.displayMode = dmLapTop;
    r.palettes[0][0] = 0x11;
    r.palettes[1][70] = 0x22;
    r.palettes[2][0] = 0x33;
    r.shadowWidth = 0x0102;
    r.shadowHeight = -1;
    r.channelIndex = 3;
    const std::string b = r.ToBytes();
    ASSERT_EQ(b.size(), 221u);
    // The explicit length is needed because the literal holds a zero byte.
    EXPECT_EQ(b.substr(0, 2), std::string("\x07\x00", 2));
    EXPECT_EQ(b[2], '\x11');        // colour palette, entry 1
    EXPECT_EQ(b[3], '\x70');        // entry 2 as the factory has it
    EXPECT_EQ(b[73 + 70], '\x22');  // black-and-white, entry 71
    EXPECT_EQ(b[144], '\x33');      // monochrome, entry 1
    EXPECT_EQ(b.substr(215, 2), std::string("\x02\x01", 2));
    EXPECT_EQ(b.substr(217, 2), std::string("\xFF\xFF", 2));
    EXPECT_EQ(b.substr(219, 2), std::string("\x03\x00", 2));

    const auto back = EnvironmentRecord::FromBytes(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToBytes(), b);
}

TEST(EnvironmentRecord, FactoryPalettesEnds) {
    const auto& p = DefaultPalettes();
    EXPECT_EQ(p[0][0], 0x71);
    EXPECT_EQ(p[0][70], 0x1E);
    EXPECT_EQ(p[1][0], 0x70);
    EXPECT_EQ(p[1][70], 0x70);
    EXPECT_EQ(p[2][1], 0x07);
    EXPECT_EQ(p[2][68], 0x07);
}

TEST(EnvironmentRecord, OddValuesAndShortFiles) {
    EnvironmentRecord r;
    std::string b = r.ToBytes();
    // One byte short of the full 221 is already refused.
    EXPECT_FALSE(EnvironmentRecord::FromBytes(b.substr(0, 220)));
    EXPECT_FALSE(EnvironmentRecord::FromBytes(""));

    // A bad value is replaced by 0 while the record is still accepted. Mode 0x103 has a valid low
    // byte, 3, so it yields 0 only if the high byte is read too; channel 3 is the highest kept and
    // 4 falls back.
    struct Case {
        std::uint16_t mode, channel;
        std::uint16_t wantMode, wantChannel;
    } cases[] = {{2, 1, 2, 1}, {3, 3, 3, 3}, {7, 0, 7, 0}, {1, 4, 0, 0}, {0x103, 0xFFFF, 0, 0}};
    for (const Case& c : cases) {
        b[0] = static_cast<char>(c.mode & 0xFF);
        b[1] = static_cast<char>(c.mode >> 8);
        b[219] = static_cast<char>(c.channel & 0xFF);
        b[220] = static_cast<char>(c.channel >> 8);
        const auto back = EnvironmentRecord::FromBytes(b + "trailing bytes are not read");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->displayMode, c.wantMode) << c.mode;
        EXPECT_EQ(back->channelIndex, c.wantChannel) << c.channel;
    }
}

TEST_F(EnvironmentFile, MissingFileKeepsDefaultsAndSaveCreatesIt) {
    EXPECT_FALSE(loadEnvironment(-1));
    EXPECT_EQ(channelIndex, 0);
    EXPECT_EQ(displayMode, dmAuto);
    saveEnvironment({2, 1});
    const std::string b = kit::test::ReadFile(file());
    ASSERT_EQ(b.size(), 221u);
    // Equality needs the globals as SetUp left them and {2, 1} as the default record's shadow.
    EXPECT_EQ(b, EnvironmentRecord().ToBytes());
}

TEST_F(EnvironmentFile, OverrideReplacesTheStoredChannelOnlyInMemory) {
    EnvironmentRecord r;
    r.channelIndex = 2;
    r.displayMode = dmColor;
    r.shadowWidth = 0;
    r.shadowHeight = 0;
    r.palettes[1][5] = 0x4E;
    kit::test::WriteFile(file(), r.ToBytes());

    const auto shadow = loadEnvironment(0);  // /c1
    ASSERT_TRUE(shadow);
    // Zero is a valid stored shadow, distinct from the empty result of a failed load.
    EXPECT_EQ(shadow->width, 0);
    EXPECT_EQ(channelIndex, 0);
    EXPECT_EQ(displayMode, dmColor);
    EXPECT_EQ(appPalettes[1][5], 0x4E);
    EXPECT_EQ(kit::test::ReadFile(file()), r.ToBytes());  // still 2 until the dialog saves

    // Saving takes the channel from the global, so the override 0 now replaces the stored 2.
    saveEnvironment({0, 0});
    const std::string b = kit::test::ReadFile(file());
    EXPECT_EQ(b.substr(219, 2), std::string("\x00\x00", 2));

    for (int override : {-1, -4}) {  // /c0, /c-3: the stored channel stands
        // The file holds channel 0 after the save above, so the record with 2 is written again.
        r.channelIndex = 2;
        kit::test::WriteFile(file(), r.ToBytes());
        loadEnvironment(override);
        EXPECT_EQ(channelIndex, 2);
    }
}

TEST_F(EnvironmentFile, ShortFileIsIgnored) {
    std::string b = EnvironmentRecord().ToBytes();
    // Byte 219 is cut off below, but the mode at byte 0 survives, so a partial read would show up
    // as mode 7.
    b[219] = 3;
    b[0] = 7;
    kit::test::WriteFile(file(), b.substr(0, 200));
    EXPECT_FALSE(loadEnvironment(-1));
    EXPECT_EQ(channelIndex, 0);
    EXPECT_EQ(displayMode, dmAuto);
}

TEST_F(EnvironmentFile, SaveTruncatesALongerFile) {
    kit::test::WriteFile(file(), std::string(500, 'x'));
    saveEnvironment({2, 1});
    // The size has to be checked itself: FromBytes ignores trailing bytes, so 279 leftover ones
    // would not disturb a load.
    EXPECT_EQ(kit::test::ReadFile(file()).size(), 221u);
}

TEST_F(EnvironmentFile, FileThatIsNotARegularFileKeepsDefaultsWithoutWaiting) {
    // A FIFO that nobody writes: reading it as a file would wait for ever.
    ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
    EXPECT_FALSE(loadEnvironment(-1));
    EXPECT_EQ(channelIndex, 0);
    EXPECT_EQ(displayMode, dmAuto);
}

TEST_F(EnvironmentFile, UnwritableFileIsPassedOverInSilence) {
    // A folder of that name makes opening the file for writing fail, whatever the user's
    // permissions.
    std::filesystem::create_directory(file());  // a folder where the file should be
    saveEnvironment({2, 1});
    EXPECT_TRUE(std::filesystem::is_directory(file()));
    EXPECT_FALSE(loadEnvironment(-1));
}

}  // namespace
}  // namespace kordo
