#include "loader/data/FileReason.h"

#include <cerrno>

#include "loader/data/Forma.h"
#include "loader/data/Text1251.h"
#include "protocol/FileStore.h"
#include "protocol/SystemReason.h"

namespace zemtab {

std::string UnreadFileText(const std::string& path, int error) {
    std::string reason;
    if (error == EINVAL) {
        reason = "не обычный файл";
    } else if (error == EFBIG) {
        reason = "файл больше " + std::to_string(sork::kMaxInputFile >> 20) + " МБ";
    } else {
        reason = sork::SystemReason(error);
    }
    return PrintableText(path) + ": " + reason;
}

std::string UnknownFormText(const std::string& path) {
    std::string extensions;
    for (int kind = 1; KindInfo(kind) != nullptr; ++kind) {
        if (!extensions.empty()) extensions += ", ";
        extensions += KindInfo(kind)->extension;
    }
    return PrintableText(path) + ": имя без расширения формы (" + extensions + ")";
}

}  // namespace zemtab
