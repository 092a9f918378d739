/*
 * Tests running another program: its arguments arrive unchanged, its output goes to a file, and
 * its end is told as an exit code or a signal. Start throws when the program or the output file is
 * unusable, and Poll has to return true before the exit code or signal is read, unless Kill ended
 * the child.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/io/Subprocess.h"
#include "tests/support/TestEngine.h"

namespace {

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits for the child's end without a clock: the children here end by themselves at once.
void WaitFor(Subprocess& child) {
    while (!child.Poll()) std::this_thread::yield();
}

TEST(SubprocessTest, ArgumentsReachTheProgramAsTheyAreAndItsOutputAndExitCodeAreKept) {
    TempFolder folder;
    std::filesystem::path output = folder / "out.txt";
    // After the script, sh takes the next word as its own name and the one after it as $1. The
    // semicolon and $HOME would take effect if the words were joined into one command line.
    Subprocess child = Subprocess::Start(
        "/bin/sh", {"-c", "echo \"$1\"; echo oops >&2; exit 3", "sh", "a b; ls $HOME"}, output);
    WaitFor(child);
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.exitCode(), 3);
    EXPECT_FALSE(child.signal());
    EXPECT_EQ(child.Describe(), "exit code 3");
    EXPECT_EQ(Read(output), "a b; ls $HOME\noops\n") << "one word, never read by a shell";
}

TEST(SubprocessTest, AChildEndedByASignalSaysSoAndOneStillRunningIsKilled) {
    TempFolder folder;
    // $$ is the shell's own process number, so the shell itself dies by the signal.
    Subprocess crash = Subprocess::Start("/bin/sh", {"-c", "kill -SEGV $$"}, folder / "crash.txt");
    WaitFor(crash);
    EXPECT_EQ(crash.signal(), 11);
    EXPECT_EQ(crash.Describe(), "killed by signal 11 (Segmentation fault)");

    Subprocess slow = Subprocess::Start("/bin/sleep", {"60"}, folder / "slow.txt");
    EXPECT_FALSE(slow.Poll());
    // Kill has to wait for the child's end, since the state is read straight afterwards without
    // another Poll.
    slow.Kill();
    EXPECT_FALSE(slow.running());
    EXPECT_EQ(slow.signal(), 9);
}

TEST(SubprocessTest, AMissingProgramOrAnOutputThatCannotBeMadeIsNamed) {
    TempFolder folder;
    try {
        Subprocess::Start(folder / "no-game", {}, folder / "out.txt");
        ADD_FAILURE() << "started";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no-game: no program to run there"), std::string::npos)
            << e.what();
    }
    try {
        Subprocess::Start("/bin/true", {}, folder / "missing" / "out.txt");
        ADD_FAILURE() << "started";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("out.txt: cannot be written"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(Subprocess::IsExecutable("/bin/true"));
    // Folders usually carry execute permission too, so checking that permission alone would not be
    // enough.
    EXPECT_FALSE(Subprocess::IsExecutable(folder.path())) << "a folder is no program";
    EXPECT_EQ(Subprocess::CurrentExecutable().filename(), "sidelane_tests");
}

}  // namespace
