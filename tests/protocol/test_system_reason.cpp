// SystemReason: the system's reasons as the operator reads them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "protocol/SystemReason.h"

namespace {

// The table holds the expected Russian text per errno value, so a changed wording has to be
// changed here as well.
TEST(SystemReason, WordsTheCommonReasonsInRussian) {
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {ENOENT, "нет такого файла или каталога"},
        {EACCES, "нет доступа"},
        {EROFS, "файловая система только для чтения"},
        {ENOSPC, "нет места на устройстве"},
        {EISDIR, "это каталог"},
        {EINVAL, "недопустимый аргумент"},
        {ECONNREFUSED, "в соединении отказано"},
    };
    // The streamed errno value tells which row failed, as the rows share this one check.
    for (const auto& c : cases) EXPECT_EQ(sork::SystemReason(c.error), c.text) << c.error;
}

// EDOM stands for an errno value outside the table above; its expected text is taken from strerror
// at run time, not spelled out. Zero must give some text too.
TEST(SystemReason, AReasonWithoutWordsIsTheSystemsOwn) {
    EXPECT_EQ(sork::SystemReason(EDOM), std::strerror(EDOM));
    EXPECT_FALSE(sork::SystemReason(0).empty());
}

}  // namespace
