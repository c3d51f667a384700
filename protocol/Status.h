// Сорк status codes and the texts both programs show for them.
#pragma once

#include <string_view>

namespace sork {

constexpr int kStatusReady = 0;
constexpr int kStatusNotReady = 4;  // measurement failure
constexpr int kStatusFailure = 6;   // exchange failure; also every link failure of the master
constexpr int kStatusUnknownCommand = 12;
constexpr int kStatusInitialising = 254;
constexpr int kStatusNotConfigured = 255;

// kordo's status names ("unknown" for any other value).
std::string_view KordoStatusText(int status);
// zemtab's texts ("Ошибка связи" for any other value).
std::string_view ZemtabStatusText(int status);

}  // namespace sork
