/*
 * Drives the author tool's commands inside the test process and checks their exit codes, their
 * output and the files they change. The codes follow one scheme: 0 for success, 1 for a check that
 * found problems and 2 for a command or value that is refused. Tests that need files write them
 * into a temporary folder and pass it on the command line, then read the result back through the
 * settings store, the scene file or a second command. The resource root is shared by the process,
 * so tests that point it at a temporary folder set it back at the end.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/common/AuthorCommands.h"
#include "platform/io/Files.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "tests/support/Commands.h"
#include "tests/support/TestEngine.h"

namespace {
using Outcome = AuthorOutcome;

TEST(AuthorCommandsTest, PrefsListSetAndReset) {
    TempFolder folder;
    std::string dir = folder.path().string();
    EXPECT_EQ(Author({"prefs", "--data-dir", dir}).out, "");
    EXPECT_EQ(Author({"prefs", "set", "Level", "3", "--data-dir", dir}).code, 0);
    // The key decides the type, not the text: "50" looks like a whole number but must be stored as
    // a float, because that is how it is read below.
    EXPECT_EQ(Author({"prefs", "set", "levelOpenPercentage", "50", "--data-dir", dir}).code, 0);
    EXPECT_EQ(Author({"prefs", "set", "Coin", "12.5", "--data-dir", dir}).code, 0);
    Outcome listed = Author({"prefs", "--data-dir", dir});
    // Listed in sorted order, not in the order in which the values were set.
    EXPECT_EQ(listed.out, "Coin=12.5\nLevel=3\nlevelOpenPercentage=50\n");
    {
        // The block lets go of this handle before the next command opens the same file.
        auto settings = Settings::Open(folder / "settings.db");
        EXPECT_EQ(settings->GetInt("Level"), 3);
        EXPECT_FLOAT_EQ(settings->GetFloat("levelOpenPercentage"), 50.0f)
            << "the game reads this key as a float";
    }

    Outcome bad = Author({"prefs", "set", "Level", "many", "--data-dir", dir});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("\"many\" is not a whole number"), std::string::npos);
    EXPECT_EQ(Author({"prefs", "--data-dir", dir}).out, listed.out) << "a refused value changes nothing";

    // A log written to this path would land in the settings file, so the command has to be refused
    // before the log is opened.
    Outcome overStore = Author({"prefs", "--data-dir", dir, "--log-file", (folder / "settings.db").string()});
    EXPECT_EQ(overStore.code, 2);
    EXPECT_NE(overStore.err.find("is the settings store"), std::string::npos) << overStore.err;
    EXPECT_EQ(Author({"prefs", "--data-dir", dir}).out, listed.out) << "the store is untouched";

    EXPECT_EQ(Author({"prefs", "reset", "--data-dir", dir}).code, 0);
    EXPECT_EQ(Author({"prefs", "--data-dir", dir}).out, "");
    // An unknown subcommand, a missing command and an unknown command are all refused with the
    // same code.
    EXPECT_EQ(Author({"prefs", "frobnicate", "--data-dir", dir}).code, 2);
    EXPECT_EQ(Author({}).code, 2);
    EXPECT_EQ(Author({"dance"}).code, 2);
}

// The smallest template the game builds as a level.
const char* const kLevel = R"({"components": [{"type": "LevelScript"}]})";

TEST(AuthorCommandsTest, LevelListsAreReadFromTheFoldersAndWrittenIntoTheScene) {
    TempFolder folder;
    // Written with B first, so the order A, B expected below does not come from the order of
    // creation.
    folder.Write("Levels/B.json", kLevel);
    folder.Write("Levels/A.json", kLevel);
    folder.Write("Bonus/X.json", kLevel);
    // The list starts out with a name that has no template and without B. The second component and
    // the extra field are there to show that rewriting the lists leaves other data alone.
    folder.Write("Scenes/Main.json", R"({"objects":[{"name":"Managers","components":[
        {"type":"GameControl","fields":{"winDelay":3}},
        {"type":"LevelManager","fields":{"_levelNames":["A","Missing"],"playerCount":3}}]}]})");
    std::string root = folder.path().string();

    Outcome check = Author({"levels", "check", "--resources", root});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find("1 name(s) have no template"), std::string::npos) << check.out;

    // The order matters: get reads the folder into the staging list `_tempLevelNames`, and set
    // then carries that list over to `_levelNames`. For bonus levels, get writes the final list
    // directly.
    EXPECT_EQ(Author({"levels", "get", "--resources", root}).code, 0);
    EXPECT_EQ(Author({"levels", "set", "--resources", root}).code, 0);
    EXPECT_EQ(Author({"bonus", "get", "--resources", root}).code, 0);
    nlohmann::json scene = nlohmann::json::parse(*Files::ReadAll(folder / "Scenes/Main.json"));
    const auto& fields = scene["objects"][0]["components"][1]["fields"];
    EXPECT_EQ(fields["_tempLevelNames"], nlohmann::json({"A", "B"}));
    EXPECT_EQ(fields["_levelNames"], nlohmann::json({"A", "B"}));
    EXPECT_EQ(fields["_bonusLevelNames"], nlohmann::json({"X"}));
    EXPECT_EQ(fields["playerCount"], 3) << "other fields stay as authored";
    EXPECT_EQ(scene["objects"][0]["components"][0]["fields"]["winDelay"], 3);

    // The same check that failed above now passes, because the name without a template has gone
    // from the list.
    EXPECT_EQ(Author({"levels", "check", "--resources", root}).code, 0);
    EXPECT_EQ(Author({"bonus", "check", "--resources", root}).code, 0);
    EXPECT_EQ(Author({"bonus", "set", "--resources", root}).code, 2) << "bonus names have no staging list";
    // Later tests would otherwise look for their resources in the deleted temporary folder.
    Resources::SetRoot(SIDELANE_SOURCE_DIR "/Resources");
}

TEST(AuthorCommandsTest, ChecksLoadEveryTemplateTheyName) {
    struct Case {
        std::string what, content, message;
    };
    // Each message names the file and, where there is one, the object and field at fault.
    // `_levelLenght` is spelled as the code knows it, so that case gets as far as the type check,
    // while `_levelIsDon` fails as an unknown name. In the last row the component is present, but
    // on a child and not on the root.
    const std::vector<Case> cases = {
        {"broken JSON", "{", "Broken.json: broken JSON: "},
        {"unknown component", R"({"components": [{"type": "LevelScript"}, {"type": "Nope"}]})",
         "Broken.json: object \"GameObject\": component type \"Nope\" is not known"},
        {"misspelt field", R"({"components": [{"type": "LevelScript", "fields": {"_levelIsDon": false}}]})",
         "Broken.json: object \"GameObject\": LevelScript._levelIsDon: no such field"},
        {"field of the wrong type",
         R"({"components": [{"type": "LevelScript", "fields": {"_levelLenght": "long"}}]})",
         "Broken.json: object \"GameObject\": LevelScript._levelLenght: expected a whole number, found "
         "\"long\""},
        {"no LevelScript on the root", R"({"children": [{"components": [{"type": "LevelScript"}]}]})",
         "Broken.json: the root object has no LevelScript"},
    };
    for (const char* list : {"levels", "bonus"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(list) + ": " + c.what);
            TempFolder folder;
            const std::string subfolder = std::string(list) == "levels" ? "Levels/" : "Bonus/";
            folder.Write(subfolder + "Good.json", kLevel);
            folder.Write(subfolder + "Broken.json", c.content);
            // Missing has no file and Broken does not load, so each list gives one of both kinds.
            // Broken stands twice in the level list and must still be counted once.
            folder.Write("Scenes/Main.json", R"({"objects": [{"components": [{"type": "LevelManager",
                "fields": {"_levelNames": ["Good", "Broken", "Missing", "Broken"],
                           "_bonusLevelNames": ["Broken", "Good", "Missing"]}}]}]})");
            Outcome check = Author({list, "check", "--resources", folder.path().string()});
            EXPECT_EQ(check.code, 1);
            // The subfolder text ends in a slash, so adding the message, which begins with the
            // file name, gives the full path.
            EXPECT_NE(check.err.find((folder / subfolder).string() + c.message), std::string::npos)
                << check.err;
            EXPECT_EQ(check.out, "1 name(s) have no template\n1 template(s) do not load\n")
                << "a name listed twice is loaded once";
        }
    Resources::SetRoot(SIDELANE_SOURCE_DIR "/Resources");
}

// Works on the real resources, so removing or breaking a template that is still listed makes this
// test fail.
TEST(AuthorCommandsTest, TheShippedLevelListsMatchTheirFolders) {
    EXPECT_EQ(Author({"levels", "check", "--resources", SIDELANE_SOURCE_DIR "/Resources"}).code, 0);
    EXPECT_EQ(Author({"bonus", "check", "--resources", SIDELANE_SOURCE_DIR "/Resources"}).code, 0);
}

TEST(AuthorCommandsTest, OnlyTheListBuildKeepsItsInfoLinesOffTheTerminal) {
    struct Case {
        std::vector<std::string> args;
        LogLevel level;
    };
    // Building the matrix is the one command that raises the level to Warning, and --verbose
    // brings it back to Info. In the last row --seed has no value, so the command is incomplete
    // and keeps the normal level.
    const std::vector<Case> cases = {
        {{"matrix", "build"}, LogLevel::Warning},
        {{"matrix", "build", "--seed", "4"}, LogLevel::Warning},
        {{"matrix", "build", "--verbose"}, LogLevel::Info},
        {{"matrix", "show"}, LogLevel::Info},
        {{"levels", "get"}, LogLevel::Info},
        {{"matrix", "build", "--seed"}, LogLevel::Info},
    };
    for (const Case& c : cases) {
        std::string line;
        // Joined only to show the failing command in the message.
        for (const std::string& arg : c.args) line += arg + " ";
        EXPECT_EQ(AuthorConsoleLevel(c.args), c.level) << line;
    }
}
}  // namespace
