// Numbers in kordo's fields read and show the same under a decimal-comma locale, which operators
// run, as under the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ViewFixture.h"
#include "dispatcher/widgets/EditPopup.h"
#include "dispatcher/widgets/Field.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace kordo {
namespace {

constexpr const char* kCommaLocale = "ru_RU.UTF-8";

// Switches the process to ru_RU.UTF-8, compiling the locale into a temporary folder when the
// system has not generated it.
class DecimalCommaLocale : public test::ViewFixture {
protected:
    static void SetUpTestSuite() {
        if (std::setlocale(LC_ALL, kCommaLocale) != nullptr) return;
        folder_ = std::make_unique<kit::test::TempDir>();
        const kit::test::ProcessResult r = kit::test::RunProgram(
            "/usr/bin/localedef",
            {"-i", "ru_RU", "-f", "UTF-8", (folder_->Path() / kCommaLocale).string()});
        if (r.exitCode == 0) setenv("LOCPATH", folder_->Path().c_str(), 1);
    }
    static void TearDownTestSuite() {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
        folder_.reset();
    }
    void SetUp() override {
        if (std::setlocale(LC_ALL, kCommaLocale) == nullptr)
            GTEST_SKIP() << "no " << kCommaLocale << " locale (the locales package is missing)";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        ViewFixture::SetUp();
    }
    void TearDown() override {
        ViewFixture::TearDown();
        std::setlocale(LC_ALL, "C");
    }

    static std::unique_ptr<kit::test::TempDir> folder_;
};

std::unique_ptr<kit::test::TempDir> DecimalCommaLocale::folder_;

TEST_F(DecimalCommaLocale, NumbersReadWithAPoint) {
    EXPECT_EQ(ReadNumber("50.5"), 50.5);
    EXPECT_EQ(ReadNumber("-1.25e2"), -125);
    EXPECT_EQ(ReadNumber("50,5"), 50.5);  // the comma operators write is a decimal mark too
}

TEST_F(DecimalCommaLocale, RangeCheckSeesTheFraction) {
    TRealInputLine line(tui::TRect(0, 0, 10, 1), 20, 0, 100, 1, std::ios::fixed, {});
    line.saved.set("50.0");
    line.setText("100.5");
    EXPECT_FALSE(line.check());
    EXPECT_EQ(line.data, "50.0");
    line.setText("99.5");
    EXPECT_TRUE(line.check());
    EXPECT_DOUBLE_EQ(line.value(), 99.5);
}

TEST_F(DecimalCommaLocale, FieldsShowAPoint) {
    EXPECT_EQ(FormatNumber(50.5, 1, std::ios::fixed, {}, 0), "50.5");
    EXPECT_EQ(FormatNumber(1234.5, 0, {}, {}, 0), "1234.5");
    TRealField field(tui::TRect(0, 0, 10, 1));
    field.setFormat(1, std::ios::fixed | std::ios::left, {});
    field.setValue(573.8);
    EXPECT_STREQ(field.text(), "573.8    ");
}

}  // namespace
}  // namespace kordo
