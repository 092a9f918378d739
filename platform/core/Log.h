#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Debug, Info, Warning, Error };

// The debug log: every line goes to the log file (when one is set), to the console according to
// the console level, and to any capture that a test has installed.
class Log {
public:
    // Chatter for a developer reading the log file: never on the console unless asked for.
    static void Debug(std::string_view text);
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    static void SetFile(const std::filesystem::path& file);  // throws when it cannot be opened
    static void CloseFile();
    // Console output starts at this level; headless runs show info, tests show errors only.
    static void SetConsoleLevel(LogLevel level);
    static void SetConsoleEnabled(bool enabled);

    static const char* Prefix(LogLevel level);  // "debug: ", "info: ", "warning: ", "error: "
};

// Collects every log line written while it lives (lines are stored with their prefix).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<std::string> lines_;
    LogCapture* previous_ = nullptr;
};
