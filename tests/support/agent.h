// A deployment agent's run of a program: nobody to click, stdin on NUL,
// stdout and stderr into pipes, the whole exit code read here, a time limit.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace agent {

struct Run {
    int exitCode = -2;        // GetExitCodeProcess; -1: ended at the time limit; -2: not started
    std::string out, err;     // what reached the pipes
    bool pipesClosed = false;  // both pipes came to their end within the grace after the program's
    std::vector<std::string> windows;  // "class 'title'" of each visible window the program showed
};

// commandLine is started in currentDir with the NAME=VALUE changes to this
// process's environment; ended with TerminateProcess after timeoutMs. The
// pipes are read to their end, for graceMs at most after the program ended.
Run RunAsAgent(const std::wstring& commandLine, const std::wstring& currentDir,
               const std::vector<std::string>& environment = {}, DWORD timeoutMs = 30000, DWORD graceMs = 5000);

}  // namespace agent
