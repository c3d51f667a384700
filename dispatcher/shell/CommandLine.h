// kordo's command line: /cN or -cN chooses the COM port, /? or /h asks for the usage text.
#pragma once

#include <string>
#include <vector>

namespace kordo {

struct CommandLine {
    bool usage = false;        // print the usage text, wait for a key and end
    int channelOverride = -1;  // 0..3 replaces the stored channel; negative keeps it
};

// Scans the arguments after the program name, left to right.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The usage text exactly as the program prints it.
const std::string& usageText();

// Prints the usage text and waits for one key when standard input is a terminal.
void showUsage();

}  // namespace kordo
