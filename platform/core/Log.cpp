/*
 * Formats log lines and hands each one to up to three kinds of sink: a file, the console and a
 * chain of captures. The level filters only the console; the file and the captures receive every
 * line. All settings sit in one shared LogState, and the captures form a linked list through
 * previous_, with the newest at its head.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace {
struct LogState {
    std::ofstream file;
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
    LogCapture* capture = nullptr;
};

LogState& State() {
    // Built on first use, so logging also works from the constructors of other static objects.
    static LogState state;
    return state;
}
}  // namespace

const char* Log::Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug: ";
        case LogLevel::Info:
            return "info: ";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

void Log::Debug(std::string_view text) {
    Write(LogLevel::Debug, text);
}
void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    std::string line = std::string(Prefix(level)) + std::string(text);
    if (state.file.is_open()) {
        state.file << line << '\n';
        // Flushed after each line, so the log is complete up to the last message if the process
        // dies.
        state.file.flush();
    }
    // The comparisons rely on the enumerators being declared from least to most severe. Debug and
    // Info go to standard output, Warning and Error to standard error.
    if (state.consoleEnabled && level >= state.consoleLevel) {
        std::ostream& out = level <= LogLevel::Info ? std::cout : std::cerr;
        out << line << '\n';
    }
    for (LogCapture* capture = state.capture; capture; capture = capture->previous_)
        capture->lines_.push_back(line);
}

void Log::SetFile(const std::filesystem::path& file) {
    LogState& state = State();
    // An open stream refuses a second open, so the old file is closed first. Truncation discards
    // what the new file held before.
    state.file.close();
    state.file.open(file, std::ios::out | std::ios::trunc);
    if (!state.file) throw std::runtime_error("cannot open the log file " + file.string());
}

void Log::CloseFile() {
    State().file.close();
}
void Log::SetConsoleLevel(LogLevel level) {
    State().consoleLevel = level;
}
void Log::SetConsoleEnabled(bool enabled) {
    State().consoleEnabled = enabled;
}

LogCapture::LogCapture() {
    previous_ = State().capture;
    State().capture = this;
}

LogCapture::~LogCapture() {
    // Captures nest like scopes; unlink this one wherever it sits.
    LogCapture** link = &State().capture;
    while (*link && *link != this) link = &(*link)->previous_;
    // If A was installed before B and A ends first, B's previous_ is redirected to what A pointed
    // at, so Write does not follow a dead capture.
    if (*link) *link = previous_;
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

// Counts lines, not occurrences: a line holding the fragment twice adds one. The prefix is
// searched too, so "error: " finds error lines, and an empty fragment matches every line.
int LogCapture::Count(std::string_view fragment) const {
    int count = 0;
    for (const std::string& line : lines_)
        if (line.find(fragment) != std::string::npos) ++count;
    return count;
}
