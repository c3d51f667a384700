// kordo's command line: /cN or -cN chooses the COM port, /? or /h asks for the usage text, and
// --help for the usage text alone, without the wait for a key, --version for the version.
// --serve runs the server without a screen, --model FILE giving it the model it starts from.
#pragma once

#include <string>
#include <vector>

namespace kordo {

struct CommandLine {
    bool usage = false;        // print the usage text, wait for a key and end
    bool help = false;         // --help: with usage, the text alone, no wait for a key
    bool version = false;      // --version: the program and its version, no screen
    int channelOverride = -1;  // 0..3 replaces the stored channel; negative keeps it
    bool serve = false;        // --serve: the server without a screen
    std::string modelFile;     // --model FILE: the model the server starts from
    std::string error;         // a wrong --serve command line, in words; empty when right
};

// Scans the arguments after the program name, left to right.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The usage text exactly as the program prints it.
const std::string& UsageText();
// What --help prints: the usage text, then the server without a screen.
const std::string& HelpText();

// Prints the usage text and waits for one key when standard input is a terminal. A signal to
// end (SIGTERM, SIGHUP, SIGINT from outside) ends the wait too, with the terminal's modes put
// back.
void ShowUsage();

}  // namespace kordo
