#pragma once

#include <filesystem>
#include <string>

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

// Runs a command through the shell and collects what it prints.
CommandResult RunCommand(const std::string& command);
// A path as one shell word.
std::string ShellQuote(const std::filesystem::path& path);
// Whether screenshots can be taken under a virtual display.
bool HaveXvfb();
// Whether the tests run in CI (CI set and not "false"), where everything they need is installed
// and a missing tool or display is a failure rather than a reason to skip.
bool InCi();
