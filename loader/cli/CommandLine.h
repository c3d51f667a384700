// What every command of zemtab-cli shares on its command line and its output: operands apart from
// options, the usage texts, and printing that fails the command when the output is lost.
#pragma once

#include <string>

#include "loader/cli/Commands.h"

namespace zemtab::cli {

// The operands among a command's words: "--" ends the options, every word after it is an operand;
// before it, a word that begins with "-" (other than "-" alone) is an unknown option, reported in
// error.
bool TakeOperands(const Args& words, Args& operands, std::string& error);

// Takes the option flag out of the words before any "--"; true when it was there.
bool TakeFlag(Args& words, const std::string& flag);

// True when the words ask for the command's usage: "--help" before any "--".
bool AsksForHelp(const Args& words);

// The usage line of a command ("check FILE", ...); empty for a name that is no command.
std::string CommandUsage(const std::string& command);

// The reason (when there is one, without control characters) and the command's usage to standard
// error; returns kExitUsage.
int UsageError(const std::string& command, const std::string& reason);

// The command's usage (the whole usage when command is empty) to standard output; kExitOk, or
// kExitFailed when standard output did not take it.
int ShowHelp(const std::string& command);

// Writes text to standard output; false (with a message) when it did not take it all, so that a
// full disk or a closed output never passes for a finished command.
bool Print(const std::string& text);

}  // namespace zemtab::cli
