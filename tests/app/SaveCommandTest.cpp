/*
 * Checks the author tool's save commands: check lists a file's records, set writes the two flag
 * lists, and show prints them. The first test starts the built program through a shell; the others
 * call Author in process and read its exit code, output and errors. Exit code 2 marks a command
 * that was refused as given, and 1 a save file that is absent or cannot be read.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/common/AuthorCommands.h"
#include "platform/io/Files.h"
#include "session/SaveSystem.h"
#include "tests/support/Commands.h"
#include "tests/support/TestEngine.h"

namespace {
using Outcome = AuthorOutcome;

const std::filesystem::path kFixture =
    std::filesystem::path(SIDELANE_SOURCE_DIR) / "tests/data/saves/dotnet-SaveData.vesk";

TEST(SaveCommandTest, CheckListsTheRecordsOfAFileOfTheDotNetSerializerAndItsFlags) {
    const CommandResult result =
        RunCommand(std::string(SIDELANE_AUTHOR_BINARY) + " save check " + ShellQuote(kFixture));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The numbers in front are byte offsets, so they also check record sizes: the array at 162
    // takes 10 bytes of header and 5 flags, which puts MessageEnd at 177.
    for (const char* line :
         {"  0: SerializedStreamHeader root 1, header -1, version 1.0\n",
          "  17: BinaryLibrary id 2 \"GameScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null\"\n",
          "  89: ClassWithMembersAndTypes id 1, library 2, class \"SaveData\", members isBought, "
          "isToolActive\n",
          "  162: ArraySinglePrimitive id 4, Boolean[5]\n", "  177: MessageEnd\n",
          "isBought=0,0,1,0,0\nisToolActive=1,1,1,0,0\n"})
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\nin\n" << result.output;
}

TEST(SaveCommandTest, CheckNamesTheFaultAfterTheRecordsBeforeIt) {
    TempFolder folder;
    const std::string fixture = *Files::ReadAll(kFixture);
    // The second reference starts at 142 and takes 5 bytes, so the first array begins at 147. A
    // cut at 150 leaves its type byte and only two bytes of the four-byte id starting at 148, the
    // position the error gives.
    folder.Write("cut.vesk", fixture.substr(0, 150));
    const Outcome cut = Author({"save", "check", (folder / "cut.vesk").string()});
    EXPECT_EQ(cut.code, 1);
    EXPECT_NE(cut.out.find("  137: MemberReference to 3\n  142: MemberReference to 4\n"), std::string::npos)
        << cut.out;
    EXPECT_NE(cut.err.find("cut.vesk\": at byte 148: the stream ends inside an array record"),
              std::string::npos)
        << cut.err;
    // The flags are printed only when the whole file could be read, so a cut file shows its
    // records but no values.
    EXPECT_EQ(cut.out.find("isBought="), std::string::npos);

    EXPECT_EQ(Author({"save", "check", (folder / "missing.vesk").string()}).code, 1);
}

TEST(SaveCommandTest, SetWritesARecordThatShowPrintsAndTheGameLoads) {
    TempFolder folder;
    const std::string dir = folder.path().string();
    const Outcome absent = Author({"save", "show", "--data-dir", dir});
    EXPECT_EQ(absent.code, 1);
    EXPECT_NE(absent.err.find("no save file at"), std::string::npos) << absent.err;

    const Outcome set =
        Author({"save", "set", "--bought", "0,0,1,0,0", "--active", "1,1,1,0,0", "--data-dir", dir});
    EXPECT_EQ(set.code, 0) << set.err;
    const Outcome show = Author({"save", "show", "--data-dir", dir});
    EXPECT_EQ(show.code, 0);
    EXPECT_EQ(show.out, "isBought=0,0,1,0,0\nisToolActive=1,1,1,0,0\n");
    // Reads the file through SaveSystem as well, so the test does not rest on set and show merely
    // agreeing with each other.
    const SaveSystem::FileContent stored = SaveSystem::ReadFile(folder / "Dataa.vesk");
    EXPECT_EQ(stored.data.isBought, (std::vector<bool>{false, false, true, false, false}));

    // An empty list is valid and differs from leaving the option out, which is refused below. The
    // two lists may also differ in length.
    EXPECT_EQ(Author({"save", "set", "--bought", "", "--active", "1", "--data-dir", dir}).code, 0);
    EXPECT_EQ(Author({"save", "show", "--data-dir", dir}).out, "isBought=\nisToolActive=1\n");

    const Outcome bad = Author({"save", "set", "--bought", "0,2", "--active", "1", "--data-dir", dir});
    EXPECT_EQ(bad.code, 2);
    // Items are counted from 1 in the message, so the 2 in "0,2" is item 2.
    EXPECT_NE(bad.err.find("--bought: item 2 (\"2\") is not 0 or 1"), std::string::npos) << bad.err;
    EXPECT_EQ(Author({"save", "set", "--bought", "1", "--data-dir", dir}).code, 2);
    EXPECT_EQ(Author({"save", "show", "--data-dir", dir}).out, "isBought=\nisToolActive=1\n")
        << "a refused command changes nothing";
    EXPECT_EQ(Author({"save", "frobnicate", "--data-dir", dir}).code, 2);
}

TEST(SaveCommandTest, ADamagedFileIsShownAsSuchAndKeptWhenSetReplacesIt) {
    TempFolder folder;
    const std::string dir = folder.path().string();
    folder.Write("Dataa.vesk", "not a save file");
    const Outcome show = Author({"save", "show", "--data-dir", dir});
    EXPECT_EQ(show.code, 1);
    // The first byte is read as a record type, and the letter n has the code 110.
    EXPECT_NE(show.err.find("starts with record type 110"), std::string::npos) << show.err;
    const Outcome set = Author({"save", "set", "--bought", "1", "--active", "1", "--data-dir", dir});
    EXPECT_EQ(set.code, 0);
    EXPECT_NE(set.out.find("kept the unreadable save file as \"" + (folder / "Dataa.vesk.damaged").string()),
              std::string::npos)
        << set.out;
    // The old bytes must survive unchanged under the new name, since set writes its own file in
    // their place.
    EXPECT_EQ(Files::ReadAll(folder / "Dataa.vesk.damaged"), "not a save file");
    EXPECT_EQ(Author({"save", "show", "--data-dir", dir}).out, "isBought=1\nisToolActive=1\n");

    // Even a command that only reads the save must not log over it.
    const Outcome overSave =
        Author({"save", "show", "--data-dir", dir, "--log-file", (folder / "Dataa.vesk").string()});
    EXPECT_EQ(overSave.code, 2);
    EXPECT_NE(overSave.err.find("is the save file"), std::string::npos) << overSave.err;
}

}  // namespace
