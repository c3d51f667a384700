/*
 * Maps a status code to the text each program shows, through one table that both lookups search.
 */
#include "protocol/Status.h"

namespace sork {

namespace {

struct StatusText {
    int status;
    std::string_view kordo;
    std::string_view zemtab;
};

constexpr StatusText kTexts[] = {
    {kStatusReady, "Данные готовы", "Готов"},
    {kStatusNotReady, "Данные неготовы(авария)", "Ошибка связи"},
    {kStatusFailure, "Сбой при обмене", "Ошибка связи"},
    {kStatusUnknownCommand, "Неопознанная команда", "Ошибка связи"},
    {kStatusInitialising, "Данные неготовы(инициализация сист.)", "Инициализация системы"},
    {kStatusNotConfigured, "Отсутствие данных(конфигурация)", "Ошибка связи"},
};

// Null for a code the table lacks, which each caller turns into its own fallback text.
const StatusText* Find(int status) {
    for (const StatusText& t : kTexts) {
        if (t.status == status) return &t;
    }
    return nullptr;
}

}  // namespace

std::string_view KordoStatusText(int status) {
    const StatusText* t = Find(status);
    return t ? t->kordo : "unknown";
}

std::string_view ZemtabStatusText(int status) {
    const StatusText* t = Find(status);
    // An unlisted code such as 7 reads the same as kStatusFailure here, while KordoStatusText
    // tells the two apart.
    return t ? t->zemtab : "Ошибка связи";
}

}  // namespace sork
