// zemtab-cli: the loader's data and unit work without a window. Each command is a function that
// takes its own arguments (the words after the command name) and returns the exit status:
// 0 done, 1 failed, 2 wrong command line.
#pragma once

#include <string>
#include <vector>

namespace zemtab::cli {

using Args = std::vector<std::string>;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Form file commands (FormCommands.cpp).
int Check(const Args& args);
int Convert(const Args& args);
int Import(const Args& args);

// One traffic-window transaction (ExchangeCommand.cpp).
int Exchange(const Args& args);

// Unit operations through SLINK (UnitCommands.cpp).
int Identify(const Args& args);
int Clear(const Args& args);
int Write(const Args& args);
int Read(const Args& args);
int Compare(const Args& args);

// Dispatches argv to the command it names.
int Run(int argc, char** argv);

}  // namespace zemtab::cli
