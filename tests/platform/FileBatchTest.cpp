/*
 * Checks that a FileBatch commits as one unit: either each added file gets its new content, or the
 * folder stays as it was. The tests fill a temporary folder, take a snapshot of it, commit, and
 * compare a second snapshot with the first or with the expected content. Failures come from an
 * injected fault at a chosen step, or from a target folder that does not exist.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "platform/io/FileBatch.h"
#include "platform/io/Files.h"
#include "tests/support/FileBatchFault.h"
#include "tests/support/TestEngine.h"

namespace {

// Every entry of the folder, hidden temporaries included, with its content.
std::map<std::string, std::string> Snapshot(const TempFolder& folder) {
    // The map sorts by path, so two snapshots compare equal whatever order the iterator lists the
    // entries in. Folders are skipped, so only files count.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
        if (entry.is_regular_file()) files[entry.path().string()] = *Files::ReadAll(entry.path());
    return files;
}

// Two files that exist and one new file in a subfolder.
FileBatch ThreeFiles(const TempFolder& folder) {
    folder.Write("a.json", "old a");
    // This write also makes Sub exist, which c.json depends on, since a commit into a missing
    // folder throws.
    folder.Write("Sub/b.json", "old b");
    FileBatch batch;
    batch.Add(folder / "a.json", "new a");
    batch.Add(folder / "Sub/b.json", "new b");
    batch.Add(folder / "Sub/c.json", "new c");
    return batch;
}

TEST(FileBatchTest, CommitWritesEveryFileAndLeavesNothingBeside) {
    TempFolder folder;
    FileBatch batch = ThreeFiles(folder);
    // Adding a.json again keeps the batch at three paths, and the later content wins.
    batch.Add(folder / "a.json", "newer a");
    ASSERT_EQ(batch.paths().size(), 3u) << "a path added twice is written once";
    batch.Commit();
    std::map<std::string, std::string> expected = {{(folder / "a.json").string(), "newer a"},
                                                   {(folder / "Sub/b.json").string(), "new b"},
                                                   {(folder / "Sub/c.json").string(), "new c"}};
    EXPECT_EQ(Snapshot(folder), expected);
}

TEST(FileBatchTest, AFailureAtAnyStepLeavesEveryFileAsItWas) {
    struct Case {
        FileBatch::Step step;
        int n;
        std::string action, file;
    };
    // Stage: the n-th temporary cannot be written; KeepOld: the old content cannot get its second
    // name (only a.json and b.json exist); Replace: the n-th rename fails after the earlier ones
    // have gone through.
    const std::vector<Case> cases = {
        {FileBatch::Step::Stage, 1, "write", "a.json"},
        {FileBatch::Step::Stage, 2, "write", "b.json"},
        {FileBatch::Step::Stage, 3, "write", "c.json"},
        {FileBatch::Step::KeepOld, 2, "write", "b.json"},
        {FileBatch::Step::Replace, 1, "replace", "a.json"},
        {FileBatch::Step::Replace, 2, "replace", "b.json"},
        {FileBatch::Step::Replace, 3, "replace", "c.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(static_cast<int>(c.step)) + ", operation " +
                     std::to_string(c.n));
        // Each case gets its own folder and batch, so a retry that succeeded in one case cannot
        // affect the next.
        TempFolder folder;
        FileBatch batch = ThreeFiles(folder);
        auto before = Snapshot(folder);
        {
            // The inner block ends the fault's lifetime before the second Commit, which has to
            // succeed.
            FileBatchFault fail(c.step, c.n);
            try {
                batch.Commit();
                ADD_FAILURE() << "the commit went through";
            } catch (const std::runtime_error& e) {
                std::string message = e.what();
                // A result of 0 from rfind means the message starts with this text. For Replace 2
                // it starts with cannot replace and a quote, and names b.json further on.
                EXPECT_EQ(message.rfind("cannot " + c.action + " \"", 0), 0u) << message;
                EXPECT_NE(message.find(c.file + "\": No space left on device"), std::string::npos) << message;
            }
        }
        EXPECT_EQ(Snapshot(folder), before) << "no target changed and no temporary is left";
        batch.Commit();
        EXPECT_EQ(*Files::ReadAll(folder / "Sub/c.json"), "new c") << "the same batch goes through later";
    }
}

TEST(FileBatchTest, AFolderThatDoesNotExistFailsBeforeAnythingIsReplaced) {
    TempFolder folder;
    folder.Write("a.json", "old a");
    FileBatch batch;
    batch.Add(folder / "a.json", "new a");
    // The good file is added first, so replacing files one by one would already have changed
    // a.json when this one fails.
    batch.Add(folder / "Missing/b.json", "new b");
    auto before = Snapshot(folder);
    EXPECT_THROW(batch.Commit(), std::runtime_error);
    EXPECT_EQ(Snapshot(folder), before);
}

}  // namespace
