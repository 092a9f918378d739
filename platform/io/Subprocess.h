#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A child process run from a program file with a list of arguments: no shell comes between,
// so no argument is ever read as a command. Its input is empty and what it prints goes to a
// file. The object owns the child: destroying it while the child runs kills and reaps it.
class Subprocess {
public:
    // Starts program with args (not counting the program's own name). Throws std::runtime_error
    // naming the program when it cannot be started, and the output file when it cannot be made.
    static Subprocess Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                            const std::filesystem::path& output);

    Subprocess(Subprocess&& other) noexcept;
    Subprocess& operator=(Subprocess&& other) noexcept;
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;
    ~Subprocess();

    // Whether the child has ended (never blocks); an ended child is reaped at once.
    bool Poll();
    // Ends a child still running (SIGKILL) and reaps it.
    void Kill();

    bool running() const { return pid_ > 0; }
    // Once ended: its exit code, or the signal that ended it.
    std::optional<int> exitCode() const { return exitCode_; }
    std::optional<int> signal() const { return signal_; }
    // "exit code 1", "killed by signal 11 (Segmentation fault)".
    std::string Describe() const;

    // The running program's own file, for starting a program installed beside it.
    static std::filesystem::path CurrentExecutable();
    // Whether a file is there that this user may run.
    static bool IsExecutable(const std::filesystem::path& program);

private:
    Subprocess() = default;
    void Ended(int status);

    int pid_ = -1;
    std::optional<int> exitCode_;
    std::optional<int> signal_;
};
