// A line that goes and comes back under one link, as the traffic window keeps it for the whole
// run: a pseudo-terminal closed and made again at the same path (an adapter pulled out and put
// back), and ser2net stopped and started again on its port (a device server restarted).
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "loader/data/Prompt.h"
#include "loader/device/PortLink.h"
#include "loader/device/Slink.h"
#include "protocol/NetLine.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/Ser2net.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnitOnPty.h"
#include "tests/support/UnitProcess.h"

namespace {

using namespace zemtab;

constexpr int kRow = 30;

struct Outcome {
    std::string result;
    std::string detail;  // below the result's message; empty when none came
};

Outcome Identify(PortLink& link) {
    ScriptedPrompt prompt;
    PromptGuard guard(prompt);
    SLINK op(link);
    op.Identify();
    return {op.ResultText(), prompt.details.empty() ? std::string() : prompt.details.back()};
}

PortLink LinkTo(const std::string& path) {
    return PortLink([path](sork::PCI& pci, sork::KMASTER& master) {
        pci.SetDevicePath(path);
        pci.Configure(sork::LineChoice{});
        master.Setup(&pci, 500, false);
    });
}

TEST(Replug, AnAdapterPulledOutAndPutBack) {
    kit::test::TempDir dir;
    const std::string path = (dir / "ttyUSB0").string();
    auto unit = std::make_unique<kit::test::UnitOnPty>(kRow);
    unit->Start();
    std::filesystem::create_symlink(unit->SlavePath(), path);
    PortLink link = LinkTo(path);
    EXPECT_EQ(Identify(link).result, "Готов");

    // Pulled out while the line is open: the exchange fails, saying so.
    ASSERT_EQ(link.Channel().Configure(sork::LineChoice{}), sork::kOpenOk);
    unit.reset();
    std::filesystem::remove(path);
    sork::ReadStatus status = sork::ReadStatus::Ok;
    link.Channel().ReadByte(status);
    EXPECT_EQ(status, sork::ReadStatus::Error);
    EXPECT_FALSE(link.Channel().IsOpen());
    EXPECT_EQ(link.PortFailure(), path + ": устройство отключено");
    link.CloseLink();

    // Every operation until it is back says the device has gone.
    for (int i = 0; i < 2; ++i) {
        const Outcome gone = Identify(link);
        EXPECT_EQ(gone.result, "Ошибка связи");
        EXPECT_EQ(gone.detail, path + ": устройство отключено");
    }

    // Put back: another pseudo-terminal at the same path.
    unit = std::make_unique<kit::test::UnitOnPty>(kRow);
    unit->Start();
    std::filesystem::create_symlink(unit->SlavePath(), path);
    EXPECT_EQ(Identify(link).result, "Готов");
}

// Within one exchange's reads a line that hung up is not opened again; the next exchange (its
// purge) opens it once the device is there.
TEST(Replug, AHungUpLineIsOpenedAgainByTheNextExchange) {
    kit::test::TempDir dir;
    const std::string path = (dir / "ttyUSB0").string();
    auto pty = std::make_unique<kit::test::PtyPair>();
    std::filesystem::create_symlink(pty->SlavePath(), path);
    sork::PCI pci;
    pci.SetDevicePath(path);
    ASSERT_EQ(pci.Configure(sork::LineChoice{}), sork::kOpenOk);
    pty.reset();
    std::filesystem::remove(path);
    pty = std::make_unique<kit::test::PtyPair>();
    std::filesystem::create_symlink(pty->SlavePath(), path);

    sork::ReadStatus status = sork::ReadStatus::Ok;
    pci.ReadByte(status);
    EXPECT_EQ(status, sork::ReadStatus::Error);
    EXPECT_TRUE(pci.HungUp());
    EXPECT_FALSE(pci.WriteByte(0x55));
    EXPECT_FALSE(pci.IsOpen());
    pci.Purge();
    ASSERT_TRUE(pci.IsOpen());
    EXPECT_TRUE(pci.WriteByte(0xFF));
    EXPECT_EQ(pty->Read(1), std::vector<std::uint8_t>{0xFF});
}

TEST(Replug, ADeviceServerRestarted) {
    if (!kit::test::HaveSer2net()) GTEST_SKIP() << "ser2net is not installed";
    kit::test::TempDir dir;
    kit::test::UnitProcess unit({"--row", std::to_string(kRow)});
    ASSERT_FALSE(unit.Path().empty());
    for (const bool rfc2217 : {false, true}) {
        SCOPED_TRACE(rfc2217 ? "rfc2217" : "raw");
        kit::test::Ser2net server(dir.Path(), unit.Path(), rfc2217);
        const std::string url = server.Url();
        ASSERT_FALSE(url.empty());
        PortLink link = LinkTo(url);
        EXPECT_EQ(Identify(link).result, "Готов");

        server.Stop();
        const Outcome down = Identify(link);
        EXPECT_EQ(down.result, "Ошибка связи");
        EXPECT_EQ(down.detail, sork::LineName(url) + ": в соединении отказано");

        ASSERT_TRUE(server.Start());
        ASSERT_EQ(server.Url(), url);
        EXPECT_EQ(Identify(link).result, "Готов");
    }
}

}  // namespace
