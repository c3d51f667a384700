// The program entry of kordo.
#pragma once

#include <string>
#include <vector>

namespace kordo {

// Runs kordo with the arguments after the program name; the exit code is 0 in every case.
int KordoMain(const std::vector<std::string>& args);

}  // namespace kordo
