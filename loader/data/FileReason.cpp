#include "loader/data/FileReason.h"

#include <cerrno>

#include "loader/data/Forma.h"
#include "loader/data/Text1251.h"
#include "protocol/SystemReason.h"

namespace zemtab {

std::string UnreadFileText(const std::string& path, int error) {
    // ReadRegularFile's word for a FIFO, a device or the like.
    const std::string reason = error == EINVAL ? "не обычный файл" : sork::SystemReason(error);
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
