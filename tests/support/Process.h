// Runs a program of the build as a child process and collects what it printed.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kit::test {

// Starts program with args in a child whose standard input, output and error are the given
// descriptors (-1 keeps the parent's); extraEnv entries are set in the child, and the parent's
// ends of its pipes (closeInChild) are closed there. Returns the child's pid.
int SpawnProgram(const std::string& program, const std::vector<std::string>& args, int in, int out,
                 int err, const std::map<std::string, std::string>& extraEnv = {},
                 const std::vector<int>& closeInChild = {});

struct ProcessResult {
    int exitCode = -1;  // -1 when the program did not exit normally (a signal, a time-out)
    std::string out;
    std::string err;
};

// Runs program with args; stdin is /dev/null unless input is given. extraEnv entries are set in
// the child's environment. The child is killed after timeoutMs.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& extraEnv = {},
                         const std::string& input = {}, int timeoutMs = 30000);

// Runs body in a child process of its own and returns its exit code: -1 when it did not exit
// normally, or was killed for running past timeoutMs.
int InChild(const std::function<int()>& body, int timeoutMs = 20000);

// A check of several steps: the name of the step that failed, empty when every step held.
using Steps = std::function<std::string()>;

// Runs steps in a child process of its own and gives back the name of the step that failed, ""
// when every step held; when the child could not say, how it ended.
std::string FailedStepInChild(const Steps& steps, int timeoutMs = 20000);

}  // namespace kit::test
