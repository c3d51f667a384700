// The device model as a file sets it, for the server without a screen: one row's value a line,
// named as the server window names it: the channel number as the window shows it (1 to 16), the
// row's name, the value ("1 Уровень 1234.5", "2 Вода 40"). Blanks or tabs separate the three;
// "#" starts a comment, and blank lines are skipped. A value is written with a decimal point (a
// decimal comma is taken as well) and must lie in the range the row's number field takes.
#pragma once

#include <string>
#include <string_view>

#include "dispatcher/link/DeviceModel.h"

namespace kordo {

// Sets the rows text names in model, line by line, and evaluates it. On the first line refused
// (an unknown row, a channel outside 1 to 16, a value that is no number or lies outside the
// row's range, anything more on the line) false, with why the line is refused in error
// ("строка 3: ..."); the model is then left as it was.
bool ReadModel(std::string_view text, TDeviceModel& model, std::string& error);

// ReadModel on the file at path, a regular file of sane size; false with why the file could not
// be read or which line it refused ("FILE: ...").
bool LoadModelFile(const std::string& path, TDeviceModel& model, std::string& error);

}  // namespace kordo
