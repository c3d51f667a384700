// The system's reason for a failed call, in the operator's language.
#pragma once

#include <string>

namespace sork {

// The reason for errno value `error` in Russian ("нет доступа", "нет места на устройстве"); the
// system's own text for a reason this table does not word.
std::string SystemReason(int error);

}  // namespace sork
