/*
 * Turns an errno value into wording for the operator. The lookup walks a constant table from the
 * top and copies the text of the first entry whose number matches into the returned string. A
 * number that no entry holds falls through to the C library's strerror, so the caller gets a text
 * either way.
 */
#include "protocol/SystemReason.h"

#include <cerrno>
#include <cstring>
#include <iterator>

namespace sork {

namespace {

// The text points at a string literal, so an entry owns nothing and the whole table can be
// constexpr.
struct Reason {
    int error;
    const char* text;
};

// The reasons an operator meets with files, devices and connections.
constexpr Reason kReasons[] = {
    {EPERM, "операция не разрешена"},
    {ENOENT, "нет такого файла или каталога"},
    {EIO, "ошибка ввода-вывода"},
    {ENXIO, "нет такого устройства"},
    {ENODEV, "нет такого устройства"},
    {E2BIG, "слишком длинный список аргументов"},
    {EBADF, "файл не открыт"},
    {EAGAIN, "ресурс временно недоступен"},
    {ENOMEM, "не хватает памяти"},
    {EACCES, "нет доступа"},
    {EBUSY, "устройство занято"},
    {EEXIST, "файл уже существует"},
    {EXDEV, "ссылка между файловыми системами"},
    {ENOTDIR, "не каталог"},
    {EISDIR, "это каталог"},
    {EINVAL, "недопустимый аргумент"},
    {ENFILE, "слишком много открытых файлов в системе"},
    {EMFILE, "слишком много открытых файлов"},
    {ENOTTY, "не терминал"},
    {ETXTBSY, "файл занят"},
    {EFBIG, "файл слишком велик"},
    {ENOSPC, "нет места на устройстве"},
    {ESPIPE, "недопустимое позиционирование"},
    {EROFS, "файловая система только для чтения"},
    {EMLINK, "слишком много ссылок"},
    {EPIPE, "канал закрыт"},
    {ENAMETOOLONG, "слишком длинное имя файла"},
    {ELOOP, "символическая ссылка"},
    {ENOTEMPTY, "каталог не пуст"},
    {EDQUOT, "превышена дисковая квота"},
    {ETIMEDOUT, "время ожидания истекло"},
    {ECONNREFUSED, "в соединении отказано"},
    {ECONNRESET, "соединение сброшено другой стороной"},
    {ECONNABORTED, "соединение прервано"},
    {ENOTCONN, "нет соединения"},
    {EHOSTUNREACH, "узел недоступен"},
    {EHOSTDOWN, "узел не отвечает"},
    {ENETUNREACH, "сеть недоступна"},
    {ENETDOWN, "сеть не работает"},
    {EADDRINUSE, "адрес уже используется"},
    {EADDRNOTAVAIL, "адрес недоступен"},
};

}  // namespace

std::string SystemReason(int error) {
    // Entries can stand in any order as long as no number occurs twice, since a second one would
    // never be reached.
    for (const Reason& reason : kReasons) {
        if (reason.error == error) return reason.text;
    }
    // Zero has no entry, so it ends up here too. The text is copied into the result, because a
    // later strerror call may overwrite the library's buffer.
    return std::strerror(error);
}

}  // namespace sork
