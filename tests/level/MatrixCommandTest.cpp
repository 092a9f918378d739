/*
 * Runs the author tool's matrix commands on temporary resource folders and checks the exit code,
 * the printed text and the files left on disk. Every test lays down the same sample data first,
 * may then overwrite single files to change or break the input, and runs a command. Most runs call
 * RunAuthor inside the test process through Author; the terminal test starts the built binary
 * instead. Comparing snapshots of the folder from before and after a run shows whether a refused
 * or failed command left a trace.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/common/AuthorCommands.h"
#include "level/LevelAssets.h"
#include "platform/io/Files.h"
#include "platform/resources/Resources.h"
#include "tests/level/MatrixData.h"
#include "tests/support/Commands.h"
#include "tests/support/FileBatchFault.h"

namespace {
struct Outcome {
    int code;
    std::string out, err;
};

// The argument list is taken by value because the resource folder is appended to it, so callers
// pass just the command and its options. The loaded assets are cleared after each run: the tests
// share one process and their folders use the same asset paths, so an asset kept from one folder
// could stand in for that of the next.
Outcome Author(std::vector<std::string> args, const TempFolder& folder) {
    args.push_back("--resources");
    args.push_back(folder.path().string());
    std::ostringstream out, err;
    // Built from the current roots before the command points them at the temporary folder. It must
    // stay alive until the function returns, since its job is to put them back.
    ResourceRoot restore(Resources::Root(), Resources::ExtraRoots());
    int code = RunAuthor(args, out, err);
    LevelAssets::Clear();
    return {code, out.str(), err.str()};
}

// A file that is missing reads as an empty string, which the JSON parser rejects with an
// exception.
std::string Read(const TempFolder& folder, const std::string& file) {
    return Files::ReadAll(folder / file).value_or("");
}

// Component 1 is the LevelMatrixHolder in the track that WriteMatrixData writes; swapping the two
// components there would break this lookup. The list is returned by value because the parsed
// document is gone at the end of the statement.
nlohmann::json Levels(const TempFolder& folder) {
    return nlohmann::json::parse(Read(folder, "Session/Track.json"))["components"][1]["fields"]["levels"];
}

// Every file of the folder with its content, to show that a refused command wrote nothing.
std::map<std::string, std::string> Snapshot(const TempFolder& folder) {
    // Keyed by full path, so comparing two snapshots reveals changed content as well as files
    // added, removed or left over.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
        if (entry.is_regular_file()) files[entry.path().string()] = *Files::ReadAll(entry.path());
    return files;
}

TEST(MatrixCommandTest, BuildIsTheSameForTheSameSeedAndStoresTheDrawState) {
    // Two folders are needed because a build rewrites its own input, both the level list and the
    // draw state. A second build in the same folder would start from different data.
    TempFolder first, second;
    WriteMatrixData(first);
    WriteMatrixData(second);
    Outcome a = Author({"matrix", "build", "--seed", "17"}, first);
    Outcome b = Author({"matrix", "build", "--seed", "17"}, second);
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    EXPECT_EQ(Levels(first), Levels(second));
    EXPECT_EQ(Read(first, "Matrix/Modules/M1.json"), Read(second, "Matrix/Modules/M1.json"));
    EXPECT_EQ(Read(first, "Matrix/Units/U1.json"), Read(second, "Matrix/Units/U1.json"));

    nlohmann::json levels = Levels(first);
    // One kept level plus one for each of the four rows, none of which is dropped.
    ASSERT_EQ(levels.size(), 5u) << a.out;
    EXPECT_EQ(levels[0]["prefabObj0"], "Sections/S4") << "level 0 was kept";
    EXPECT_EQ(levels[1]["prefabObj0"], "Sections/S1") << "row 0 starts U1's ordered run";
    // Red is the moduleColorOnMatrix of M1, the module that U1 names.
    EXPECT_EQ(levels[1]["color0"], nlohmann::json::parse("[1.0, 0.0, 0.0, 1.0]"));
    EXPECT_NE(
        a.out.find("kept 1 of 1 levels (levelsToKeep (0, 0)), added 4 from the matrix, dropped 0 row(s)"),
        std::string::npos)
        << a.out;
    EXPECT_NE(a.out.find("wrote "), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(Read(first, "Scenes/Main.json"))["objects"][1]["name"], "Other")
        << "the scene is left alone";
    // U1 sits in three cells, in rows 0, 1 and 3, and the pattern may draw on it as well. How far
    // its index moves from 0 therefore depends on the seed, and only a lower bound is checked.
    nlohmann::json unit = nlohmann::json::parse(Read(first, "Matrix/Units/U1.json"));
    EXPECT_GE(unit["index"].get<int>(), 2);
    EXPECT_EQ(unit["levelModule"], "Matrix/Modules/M1");

    // The second folder was already built with seed 17, so this run starts from that result. Its
    // list is not compared with anything, only the exit code and the reported seed are.
    Outcome other = Author({"matrix", "build", "--seed", "18"}, second);
    ASSERT_EQ(other.code, 0) << other.err;
    EXPECT_NE(other.out.find("seed 18"), std::string::npos);
}

TEST(MatrixCommandTest, ShowPrintsTheListAndTheMatrix) {
    TempFolder folder;
    WriteMatrixData(folder);
    Outcome shown = Author({"matrix", "show"}, folder);
    ASSERT_EQ(shown.code, 0) << shown.err;
    // Column 0 is one character wider than the others because it has to hold "S4". A dash marks an
    // empty slot.
    EXPECT_NE(
        shown.out.find("level list: 1 level(s)\nlevel  0   1  2  3  4  5  6\n0      S4  -  -  -  -  -  -\n"),
        std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("level matrix: 4 row(s)"), std::string::npos);
    // Row 0 fills elements 0, 1 and 3, so the dash stands for element2: the table shows gaps where
    // they are.
    EXPECT_NE(shown.out.find("0    U1        P         -         M2"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("randomLevelIntervals: (0, 1)"), std::string::npos);
}

TEST(MatrixCommandTest, InsertPutsTheRecordInTheList) {
    TempFolder folder;
    WriteMatrixData(folder);
    // Slot 1 is left out on purpose. The printed summary closes the gap to "S2, S3", while the
    // stored record keeps S3 under prefabObj2.
    folder.Write("new.json",
                 R"({"prefabObj0": "Sections/S2", "color0": [0, 1, 0, 1], "prefabObj2": "Sections/S3"})");
    Outcome done =
        Author({"matrix", "insert", "--at", "0", "--level", (folder / "new.json").string()}, folder);
    ASSERT_EQ(done.code, 0) << done.err;
    EXPECT_NE(done.out.find("inserted level 0 (S2, S3); the list now has 2 levels"), std::string::npos)
        << done.out;
    nlohmann::json levels = Levels(folder);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0]["prefabObj2"], "Sections/S3");
    EXPECT_EQ(levels[1]["prefabObj0"], "Sections/S4");
}

TEST(MatrixCommandTest, BrokenInputIsRefusedAndNothingIsWritten) {
    // One refused command. The folder does not exist yet when the table is built, so the arguments
    // LEVEL and TRACK are placeholders that the loop replaces with real paths.
    struct Case {
        std::string what;
        std::vector<std::string> args;
        // May be empty when the command line or the plain sample data is enough to cause the
        // refusal.
        std::function<void(const TempFolder&)> breakIt;
        std::string file;  // the file the message names; none for a bad command line
        std::string message;
        // Faults in the data exit with 1, so that is the default; the cases with a bad command
        // line give 2 themselves.
        int code = 1;
    };
    // The sample list has one level, so insertion accepts 0 and 1, where 1 appends, and --at 3 is
    // refused.
    const std::vector<Case> cases = {
        {"keep pair outside the list",
         {"matrix", "build", "--seed", "1"},
         [](const TempFolder& f) {
             std::string track = *Files::ReadAll(f / "Session/Track.json");
             // The searched text must match WriteMatrixData to the letter, and 8 is its length. If
             // it is not found, replace throws std::out_of_range, so a reworded track cannot turn
             // this case into a valid build unnoticed.
             track.replace(track.find("[[0, 0]]"), 8, "[[0, 3]]");
             f.Write("Session/Track.json", track);
         },
         "Session/Track.json",
         "LevelMatrixHolder.levelsToKeep[0] = (0, 3) does not lie within the list of 1 levels"},
        {"unit without its module",
         {"matrix", "build"},
         [](const TempFolder& f) {
             f.Write("Matrix/Units/U2.json",
                     R"({"type": "LevelUnit", "unitPrefabs": [{"prefab": "Sections/S3"}]})");
         },
         "Matrix/Units/U2.json",
         "LevelUnit.levelModule: must name the unit's module"},
        {"intervals past the new list",
         {"matrix", "build"},
         [](const TempFolder& f) {
             std::string track = *Files::ReadAll(f / "Session/Track.json");
             // The intervals are checked against the list as it will be after the build, one kept
             // level and four new ones. The sample's own (0, 1) already reaches past the single
             // level there at the start and passes for that reason.
             track.replace(track.find("[[0, 1]]"), 8, "[[0, 9]]");
             f.Write("Session/Track.json", track);
         },
         "Session/Track.json",
         "LevelMatrixHolder.randomLevelIntervals[0] = (0, 9) does not lie within the new list of 5 levels; "
         "nothing was written"},
        {"insert index out of range",
         {"matrix", "insert", "--at", "3", "--level", "LEVEL"},
         {},
         "Session/Track.json",
         "LevelMatrixHolder.insertionIndex 3 is outside 0..1"},
        {"insert of an unknown section",
         {"matrix", "insert", "--at", "0", "--level", "LEVEL"},
         [](const TempFolder& f) { f.Write("new.json", R"({"prefabObj0": "Sections/Nope"})"); },
         "new.json",
         "prefabObj0: "},
        {"insert of a racer in a slot",
         {"matrix", "insert", "--at", "0", "--level", "LEVEL"},
         [](const TempFolder& f) {
             // The racer has Exit and Entry children just like a section, so missing children
             // cannot be the cause of the refusal. Slot 0 of the record names a proper section,
             // which pins the error to prefabObj1.
             f.Write("Racers/Bot.json", R"({"name": "Bot", "components": [{"type": "EnemyBehaviour"}],
                 "children": [{"name": "Exit"}, {"name": "Entry"}]})");
             f.Write("new.json", R"({"prefabObj0": "Sections/S1", "prefabObj1": "Racers/Bot"})");
         },
         "new.json",
         "prefabObj1: "},
        {"insert of a level shell in a slot",
         {"matrix", "insert", "--at", "0", "--level", "LEVEL"},
         [](const TempFolder& f) {
             // Again the Exit and Entry children are present, and what sets this template apart
             // from a section is its LevelScript component.
             f.Write("Levels/L.json", R"({"name": "L", "components": [{"type": "LevelScript"}],
                 "children": [{"name": "Exit"}, {"name": "Entry"}]})");
             f.Write("new.json", R"({"prefabObj2": "Levels/L"})");
         },
         "new.json",
         "prefabObj2: "},
        {"insert of a misspelt field",
         {"matrix", "insert", "--at", "0", "--level", "LEVEL"},
         [](const TempFolder& f) { f.Write("new.json", R"({"prefabObj9": "Sections/S1"})"); },
         "new.json",
         "prefabObj9: no such field"},
        {"insert of an empty level",
         {"matrix", "insert", "--at", "0", "--level", "LEVEL"},
         [](const TempFolder& f) { f.Write("new.json", "{}"); },
         "new.json",
         "names no section"},
        {"kept level that names no section",
         {"matrix", "build"},
         [](const TempFolder& f) {
             std::string track = *Files::ReadAll(f / "Session/Track.json");
             // The 29 characters cover the whole record including its braces, so the list still
             // has one level, but an empty one. It lies in the keep pair (0, 0) and would
             // otherwise be carried into the new list.
             track.replace(track.find(R"({"prefabObj0": "Sections/S4"})"), 29, "{}");
             f.Write("Session/Track.json", track);
         },
         "Session/Track.json",
         "LevelMatrixHolder.levels[0]: names no section"},
        {"insert without --at",
         {"matrix", "insert", "--level", "LEVEL"},
         {},
         "",
         "needs --at N and --level FILE",
         2},
        {"seed that is no number",
         {"matrix", "build", "--seed", "x"},
         {},
         "",
         "--seed \"x\" is not a whole number",
         2},
        {"--verbose outside build",
         {"matrix", "show", "--verbose"},
         {},
         "",
         "--seed and --verbose belong to build",
         2},
        {"log file over the level list",
         {"matrix", "build", "--log-file", "TRACK"},
         {},
         "",
         "lies inside the authored data",
         2},
        {"log file over the inserted record",
         {"matrix", "insert", "--at", "0", "--level", "LEVEL", "--log-file", "LEVEL"},
         {},
         "",
         "is the --level record",
         2},
        {"no matrix in the scene",
         {"matrix", "show"},
         [](const TempFolder& f) { f.Write("Scenes/Main.json", R"({"objects": [{"name": "Empty"}]})"); },
         "Scenes/Main.json",
         "no object has a LevelMatrixHolder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        WriteMatrixData(folder);
        // Every case gets a valid record first, so only the cases about the record itself have to
        // overwrite it.
        folder.Write("new.json", R"({"prefabObj0": "Sections/S1"})");
        if (c.breakIt) c.breakIt(folder);
        std::vector<std::string> args = c.args;
        for (std::string& arg : args)
            if (arg == "LEVEL")
                arg = (folder / "new.json").string();
            else if (arg == "TRACK")
                arg = (folder / "Session/Track.json").string();
        // Taken after the input is broken and before the command runs, so a difference can only
        // come from the command.
        auto before = Snapshot(folder);
        Outcome refused = Author(args, folder);
        EXPECT_EQ(refused.code, c.code) << refused.out;
        // For a data fault the message has to follow directly after the full path of the file at
        // fault. Command line errors are matched without a path.
        std::string where = c.file.empty() ? "" : (folder / c.file).string() + ": ";
        EXPECT_NE(refused.err.find(where + c.message), std::string::npos) << refused.err;
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST(MatrixCommandTest, ACellThatGivesNothingLeavesItsSlotEmptyWithAWarning) {
    TempFolder folder;
    WriteMatrixData(folder);
    // Level index 5 lies outside M2's interval and M1 is dropped from the pattern: nothing to draw.
    folder.Write("Matrix/Patterns/P.json",
                 R"({"type": "PatternType", "levelModules": ["Matrix/Modules/M2"]})");
    // Row 0 and row 1 ask P for level indices 0 and 1 (the pattern warns, then the build), and
    // row 3 asks U2 once it has handed out S4, which is not randomizable, and S3 last.
    LogCapture log;
    Outcome built = Author({"matrix", "build", "--seed", "3"}, folder);
    ASSERT_EQ(built.code, 0) << built.err;
    // Row 2 asks P as well, but its index 2 lies within M2's interval (2, 3), so it draws without
    // this warning. The two misses of P and the one of U2 in row 3 make the three cells reported
    // below.
    EXPECT_EQ(log.Count("PatternType \"P\": no module may be drawn"), 2);
    EXPECT_NE(built.out.find(", 3 cell(s) gave nothing (see the warnings)"), std::string::npos) << built.out;
}

TEST(MatrixCommandTest, TheLinePerCellReachesTheTerminalOnlyWithVerbose) {
    TempFolder folder;
    WriteMatrixData(folder);
    folder.Write("Matrix/Patterns/P.json",
                 R"({"type": "PatternType", "levelModules": ["Matrix/Modules/M2"]})");
    // Starts the real binary, because Author collects the output in string streams and cannot show
    // what reaches a terminal.
    auto build = [&](const std::string& options) {
        return RunCommand(std::string(SIDELANE_AUTHOR_BINARY) + " matrix build --seed 3 " + options +
                          " --resources " + ShellQuote(folder.path()));
    };
    CommandResult quiet = build("");
    ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
    // The search for "valid" also catches "not valid", so one check rules out both kinds of line.
    EXPECT_EQ(quiet.output.find("valid"), std::string::npos) << quiet.output;
    EXPECT_NE(quiet.output.find("warning: level list build: row 0, cell 1 yielded nothing"),
              std::string::npos)
        << "warnings still show";
    EXPECT_NE(quiet.output.find("cell(s) gave nothing"), std::string::npos);

    CommandResult verbose = build("--verbose");
    ASSERT_EQ(verbose.exitCode, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("info: valid\n"), std::string::npos) << verbose.output;

    // The log gets a folder of its own, since a log path over the authored data is refused, as the
    // table of broken input shows.
    TempFolder logs;
    CommandResult logged = build("--log-file " + ShellQuote(logs / "author.log"));
    ASSERT_EQ(logged.exitCode, 0) << logged.output;
    EXPECT_EQ(logged.output.find("valid"), std::string::npos) << logged.output;
    EXPECT_NE(Files::ReadAll(logs / "author.log").value_or("").find("info: valid\n"), std::string::npos)
        << "the log file takes every line";
}

TEST(MatrixCommandTest, AFailedWriteLeavesEveryFileOfTheMatrixAsItWas) {
    size_t files = 0;
    {
        TempFolder folder;
        WriteMatrixData(folder);
        Outcome built = Author({"matrix", "build", "--seed", "5"}, folder);
        ASSERT_EQ(built.code, 0) << built.err;
        // Counts the files reported as written. The search resumes one character after each hit,
        // or it would find the same one for ever.
        for (size_t at = built.out.find("wrote "); at != std::string::npos;
             at = built.out.find("wrote ", at + 1))
            ++files;
        ASSERT_GE(files, 3u) << "the list and at least two assets: " << built.out;
    }
    // Lets each file fail once while it is staged and once while it is put in place. When rename n
    // fails, the n - 1 files before it are already replaced and have to be restored. The seed is
    // that of the counting run, so the same files are due each time.
    for (FileBatch::Step step : {FileBatch::Step::Stage, FileBatch::Step::Replace})
        for (size_t n = 1; n <= files; ++n) {
            SCOPED_TRACE((step == FileBatch::Step::Stage ? "write " : "rename ") + std::to_string(n));
            TempFolder folder;
            WriteMatrixData(folder);
            auto before = Snapshot(folder);
            // Created after the sample data is written and the snapshot is taken, so that neither
            // of them runs under the fault.
            FileBatchFault full(step, static_cast<int>(n));
            Outcome failed = Author({"matrix", "build", "--seed", "5"}, folder);
            EXPECT_EQ(failed.code, 1);
            EXPECT_EQ(failed.out, "") << "nothing is reported as written";
            EXPECT_NE(failed.err.find(folder.path().string()), std::string::npos) << failed.err;
            EXPECT_NE(failed.err.find("No space left on device"), std::string::npos) << failed.err;
            EXPECT_EQ(Snapshot(folder), before) << "every file as it was, and no temporary left";
        }
}
}  // namespace
