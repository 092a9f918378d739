/*
 * Runs a program as a child process and follows it until it is reaped. Start spawns the child and
 * returns an object holding its pid; Poll and Kill wait for it and pass the wait status to Ended,
 * which clears the pid and keeps the exit code or the signal. A pid_ above 0 thus means a child
 * still to be reaped, and a move hands that duty on by setting the source's pid_ to -1.
 */
#include "platform/io/Subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {
// posix_spawn's file actions and attributes, released whatever happens.
struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};
}  // namespace

Subprocess Subprocess::Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                             const std::filesystem::path& output) {
    // Checked before the output file is opened, so a missing program does not truncate an earlier
    // output.
    if (!IsExecutable(program)) throw std::runtime_error(program.string() + ": no program to run there");
    // The output file is opened here, so that a folder it cannot be made in is named as such.
    int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error(output.string() + ": cannot be written: " + std::strerror(errno));
    SpawnActions spawn;
    // Carried out in the child in this order. Descriptors 1 and 2 share one open file and so one
    // offset, which keeps stdout and stderr from overwriting each other.
    posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&spawn.actions, fd, 1);
    posix_spawn_file_actions_adddup2(&spawn.actions, fd, 2);

    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers lead into words, which must stay unchanged until posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    int error = posix_spawn(&pid, program.c_str(), &spawn.actions, nullptr, argv.data(), environ);
    ::close(fd);
    // posix_spawn returns its error number, so errno is not consulted here.
    if (error != 0)
        throw std::runtime_error(program.string() + ": cannot be started: " + std::strerror(error));
    Subprocess child;
    child.pid_ = pid;
    return child;
}

Subprocess::Subprocess(Subprocess&& other) noexcept
    : pid_(other.pid_), exitCode_(other.exitCode_), signal_(other.signal_) {
    other.pid_ = -1;
}

Subprocess& Subprocess::operator=(Subprocess&& other) noexcept {
    if (this != &other) {
        // The child held so far must be reaped before its pid is overwritten.
        Kill();
        pid_ = other.pid_;
        exitCode_ = other.exitCode_;
        signal_ = other.signal_;
        other.pid_ = -1;
    }
    return *this;
}

Subprocess::~Subprocess() {
    Kill();
}

void Subprocess::Ended(int status) {
    // A reaped pid may be given to another process, which a later Kill must not hit.
    pid_ = -1;
    if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
}

bool Subprocess::Poll() {
    if (pid_ <= 0) return true;
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0) return false;
    if (done < 0) {
        // Reaped elsewhere or never ours: nothing more will be learnt of it.
        pid_ = -1;
        return true;
    }
    Ended(status);
    return true;
}

void Subprocess::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // A signal reaching the parent can interrupt the wait, which is then repeated.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    Ended(status);
}

std::string Subprocess::Describe() const {
    if (pid_ > 0) return "running";
    if (signal_) return "killed by signal " + std::to_string(*signal_) + " (" + ::strsignal(*signal_) + ")";
    if (exitCode_) return "exit code " + std::to_string(*exitCode_);
    return "ended";
}

std::filesystem::path Subprocess::CurrentExecutable() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self;
}

bool Subprocess::IsExecutable(const std::filesystem::path& program) {
    std::error_code error;
    // Directories can pass the X_OK test too, hence the check for a regular file.
    return std::filesystem::is_regular_file(program, error) && ::access(program.c_str(), X_OK) == 0;
}
