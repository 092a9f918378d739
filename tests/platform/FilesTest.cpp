/*
 * Exercises the file helpers and the choice of the data folder against real temporary folders. The
 * file tests cover atomic writing, reading, and path comparison through dots and links, and they
 * require errors to name the path concerned. The data folder tests set XDG_DATA_HOME and HOME
 * through a scoped guard, because those variables belong to the whole process and would otherwise
 * leak into later tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/io/DataFolder.h"
#include "platform/io/Files.h"
#include "tests/support/TestEngine.h"

namespace {

// Sets or clears an environment variable for one test and puts the old value back afterwards.
class ScopedEnvironment {
public:
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv may not survive setenv. An empty string and nullopt differ here: the first sets the
    // variable to nothing, the second removes it.
    ScopedEnvironment(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    // A variable that was not set before is removed again rather than left empty.
    ~ScopedEnvironment() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    // A copy would restore the variable a second time, possibly after someone else had changed it.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// The comparison is on plain text, so the message must spell the path just as the test passed it.
bool MentionsPath(const std::runtime_error& error, const std::filesystem::path& path) {
    return std::string(error.what()).find(path.string()) != std::string::npos;
}

TEST(FilesTest, WriteAtomicallyReplacesContentAndLeavesNoTemporaryFile) {
    TempFolder folder;
    const auto file = folder.path() / "Dataa.vesk";
    EXPECT_FALSE(Files::Exists(file));
    // A missing file reads as nullopt, while a path that exists but cannot be read as a file
    // throws.
    EXPECT_EQ(Files::ReadAll(file), std::nullopt);

    // The length is passed because the second byte is zero, where a plain C string would end.
    const std::string binary("\x01\x00\xff save \n\r\x00", 11);
    const std::string large(300 * 1024, 'x');
    // Each content overwrites the one before. The empty string follows longer content, so any old
    // bytes left behind would show, and the last one is 307200 bytes long.
    for (const std::string& content :
         {std::string("first version, rather long"), binary, std::string(), large}) {
        Files::WriteAtomically(file, content);
        EXPECT_TRUE(Files::Exists(file));
        EXPECT_EQ(Files::ReadAll(file), content);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"Dataa.vesk"});
    }
}

TEST(FilesTest, FailedWritesNameThePathAndKeepTheFolderClean) {
    TempFolder folder;
    const auto missingFolder = folder.path() / "no-such-folder" / "Dataa.vesk";
    const auto directoryInTheWay = folder.path() / "Dataa.vesk";
    // The target name is taken by a folder that is not empty, so the write can neither replace it
    // nor go through, and the entry inside shows whether it was left alone.
    std::filesystem::create_directories(directoryInTheWay / "inside");

    for (const auto& path : {missingFolder, directoryInTheWay}) {
        try {
            Files::WriteAtomically(path, "bytes");
            // ADD_FAILURE records the failure without leaving the loop, so the second path is
            // still tried.
            ADD_FAILURE() << "wrote " << path;
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(MentionsPath(error, path)) << error.what();
        }
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Dataa.vesk"});
    EXPECT_TRUE(std::filesystem::is_directory(directoryInTheWay / "inside"));
}

TEST(FilesTest, UnreadableFileIsAnErrorNotAMissingFile) {
    TempFolder folder;
    try {
        Files::ReadAll(folder.path());
        ADD_FAILURE() << "read a folder as a file";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(MentionsPath(error, folder.path())) << error.what();
    }
}

// One row of the table for ResolveOrderAndCreation. In xdgDataHome, nullopt leaves the variable
// unset and an empty string sets it to nothing; both must fall through to the home folder.
struct ResolveCase {
    const char* name;
    bool withCliDir;
    std::optional<std::string> xdgDataHome;  // relative to the temp folder when it does not start with '/'
    bool withHome;
    std::filesystem::path expected;  // relative to the temp folder
};

TEST(FilesTest, InsideAFolderAndTheSameFileSeeThroughDotsAndLinks) {
    TempFolder folder;
    folder.Write("data/Levels/A.json", "{}");
    folder.Write("data-old/B.json", "{}");
    // The link gives data a second name, so link/Levels/A.json counts as inside data only if links
    // are resolved.
    std::filesystem::create_symlink(folder / "data", folder / "link");
    struct Case {
        std::string path;
        bool inside;
    };
    // The names data and data-old share a prefix, so comparing text alone would wrongly accept
    // data-old/B.json. Neither new.log nor elsewhere.log exists, so the answer must not depend on
    // the file being there.
    for (const Case& c : std::vector<Case>{{"data/Levels/A.json", true},
                                           {"data/new.log", true},
                                           {"data", true},
                                           {"link/Levels/A.json", true},
                                           {"data/../data-old/B.json", false},
                                           {"data-old/B.json", false},
                                           {"elsewhere.log", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Files::IsInside(folder / c.path, folder / "data"), c.inside);
        // A trailing slash on the folder must not change the answer.
        EXPECT_EQ(Files::IsInside(folder / c.path, (folder / "data").string() + "/"), c.inside);
    }
    EXPECT_TRUE(Files::SameFile(folder / "link/Levels/A.json", folder / "data/Levels/../Levels/A.json"));
    EXPECT_FALSE(Files::SameFile(folder / "data/Levels/A.json", folder / "data-old/B.json"));
}

TEST(DataFolderTest, ResolveOrderAndCreation) {
    // The first row offers all three sources, and each later one takes some away or makes them
    // unusable: command line first, then XDG_DATA_HOME, then HOME.
    const ResolveCase cases[] = {
        {"cli wins", true, "xdg", true, "cli/data"},
        {"xdg next", false, "xdg", true, "xdg/sidelane"},
        {"home last", false, std::nullopt, true, "home/.local/share/sidelane"},
        {"empty xdg is unset", false, "", true, "home/.local/share/sidelane"},
        {"relative xdg is ignored", false, "relative/xdg", true, "home/.local/share/sidelane"},
        {"cli without any environment", true, std::nullopt, false, "cli/data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::optional<std::string> xdg = c.xdgDataHome;
        // Makes the value absolute, so xdg becomes the temporary folder followed by /xdg. The
        // empty value and the exact text relative/xdg pass unchanged; a new row with another
        // relative value would need an exception here too.
        if (xdg && !xdg->empty() && *xdg != "relative/xdg") xdg = (folder.path() / *xdg).string();
        // Both guards live for one pass of the loop, so the old environment is back before the
        // next row starts.
        ScopedEnvironment xdgVariable("XDG_DATA_HOME", xdg);
        ScopedEnvironment homeVariable(
            "HOME", c.withHome ? std::optional((folder.path() / "home").string()) : std::nullopt);
        const std::optional<std::filesystem::path> cli =
            c.withCliDir ? std::optional(folder.path() / "cli" / "data") : std::nullopt;

        const auto resolved = DataFolder::Resolve(cli);
        EXPECT_EQ(resolved, folder.path() / c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(resolved));
        // Resolving again finds the folder already there.
        EXPECT_EQ(DataFolder::Resolve(cli), resolved);
    }
}

TEST(DataFolderTest, ResolveFailuresAreClear) {
    TempFolder folder;
    const auto fileInTheWay = folder.path() / "taken";
    Files::WriteAtomically(fileInTheWay, "not a folder");
    // The first path is a regular file and the second would lie below it, so neither can become a
    // folder.
    for (const auto& cli : {fileInTheWay, fileInTheWay / "below"}) {
        try {
            DataFolder::Resolve(cli);
            ADD_FAILURE() << "resolved " << cli;
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(MentionsPath(error, cli)) << error.what();
        }
    }
    // The failed attempts must not have removed or emptied the file in the way.
    EXPECT_EQ(Files::ReadAll(fileInTheWay), "not a folder");

    // With both variables gone and no command line folder, no source is left to resolve from. An
    // empty path must throw as well.
    ScopedEnvironment xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment home("HOME", std::nullopt);
    EXPECT_THROW(DataFolder::Resolve(std::nullopt), std::runtime_error);
    EXPECT_THROW(DataFolder::Resolve(std::filesystem::path()), std::runtime_error);
}

}  // namespace
