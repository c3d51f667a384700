// zemtab-cli: the loader's data and unit work without a window. Each command is a function that
// takes its own arguments (the words after the command name) and returns the exit status:
// 0 done, 1 failed, 2 wrong command line; compare, as cmp and diff: 0 same, 1 differs, 2 could
// not compare.
#pragma once

#include <string>
#include <vector>

namespace zemtab::cli {

using Args = std::vector<std::string>;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitDiffers = 1;
constexpr int kExitNotCompared = 2;

// Form file commands (FormCommands.cpp).
int CheckCommand(const Args& args);
int ConvertCommand(const Args& args);
int ImportCommand(const Args& args);
// Exits 0 when the file's tables have no finding, 1 when they have, 2 when the file could not be
// read or the command line is wrong.
int LintCommand(const Args& args);

// One traffic-window transaction (ExchangeCommand.cpp).
int ExchangeCommand(const Args& args);

// Unit operations through SLINK (UnitCommands.cpp).
int IdentifyCommand(const Args& args);
int ClearCommand(const Args& args);
int WriteCommand(const Args& args);
int ReadCommand(const Args& args);
int CompareCommand(const Args& args);

// The calibration record as PDF (ReportCommand.cpp).
int ReportCommand(const Args& args);

// The journal of unit operations (JournalCommand.cpp).
int JournalCommand(const Args& args);

// Dispatches argv to the command it names.
int Run(int argc, char** argv);

}  // namespace zemtab::cli
