#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

// Runs a command through the shell and collects what it prints.
CommandResult RunCommand(const std::string& command);
// sidelane-author run in this process: its exit code and what it printed on each stream.
struct AuthorOutcome {
    int code;
    std::string out, err;
};
AuthorOutcome Author(std::vector<std::string> args);
// A path as one shell word.
std::string ShellQuote(const std::filesystem::path& path);
// Whether screenshots can be taken under a virtual display.
bool HaveXvfb();
// Whether the tests run in CI (CI set and not "false" or "0"), where everything they need is
// installed and a missing tool or OpenGL context is a failure rather than a reason to skip.
bool InCi();
// Ends a test that lacks what it needs: a skip on a developer's machine, a failure in CI.
#define SKIP_OR_FAIL_IN_CI(message)    \
    do {                               \
        if (InCi()) FAIL() << message; \
        GTEST_SKIP() << message;       \
    } while (0)
