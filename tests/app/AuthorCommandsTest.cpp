#include <gtest/gtest.h>

#include <sstream>

#include "app/common/AuthorCommands.h"
#include "platform/io/Files.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "tests/support/TestEngine.h"

namespace {
struct Outcome {
    int code;
    std::string out, err;
};

Outcome Author(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = RunAuthor(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(AuthorCommandsTest, PrefsListSetAndReset) {
    TempFolder folder;
    std::string dir = folder.path().string();
    EXPECT_EQ(Author({"prefs", "--data-dir", dir}).out, "");
    EXPECT_EQ(Author({"prefs", "set", "Level", "3", "--data-dir", dir}).code, 0);
    EXPECT_EQ(Author({"prefs", "set", "levelOpenPercentage", "50", "--data-dir", dir}).code, 0);
    EXPECT_EQ(Author({"prefs", "set", "Coin", "12.5", "--data-dir", dir}).code, 0);
    Outcome listed = Author({"prefs", "--data-dir", dir});
    EXPECT_EQ(listed.out, "Coin=12.5\nLevel=3\nlevelOpenPercentage=50\n");
    {
        auto settings = Settings::Open(folder / "settings.db");
        EXPECT_EQ(settings->GetInt("Level"), 3);
        EXPECT_FLOAT_EQ(settings->GetFloat("levelOpenPercentage"), 50.0f)
            << "the game reads this key as a float";
    }

    Outcome bad = Author({"prefs", "set", "Level", "many", "--data-dir", dir});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("\"many\" is not a whole number"), std::string::npos);
    EXPECT_EQ(Author({"prefs", "--data-dir", dir}).out, listed.out) << "a refused value changes nothing";

    EXPECT_EQ(Author({"prefs", "reset", "--data-dir", dir}).code, 0);
    EXPECT_EQ(Author({"prefs", "--data-dir", dir}).out, "");
    EXPECT_EQ(Author({"prefs", "frobnicate", "--data-dir", dir}).code, 2);
    EXPECT_EQ(Author({}).code, 2);
    EXPECT_EQ(Author({"dance"}).code, 2);
}

TEST(AuthorCommandsTest, LevelListsAreReadFromTheFoldersAndWrittenIntoTheScene) {
    TempFolder folder;
    folder.Write("Levels/B.json", "{}");
    folder.Write("Levels/A.json", "{}");
    folder.Write("Bonus/X.json", "{}");
    folder.Write("Scenes/Main.json", R"({"objects":[{"name":"Managers","components":[
        {"type":"GameControl","fields":{"winDelay":3}},
        {"type":"LevelManager","fields":{"_levelNames":["A","Missing"],"playerCount":3}}]}]})");
    std::string root = folder.path().string();

    Outcome check = Author({"levels", "check", "--resources", root});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find("1 name(s) have no template"), std::string::npos) << check.out;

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

    EXPECT_EQ(Author({"levels", "check", "--resources", root}).code, 0);
    EXPECT_EQ(Author({"bonus", "check", "--resources", root}).code, 0);
    EXPECT_EQ(Author({"bonus", "set", "--resources", root}).code, 2) << "bonus names have no staging list";
    Resources::SetRoot(SIDELANE_SOURCE_DIR "/Resources");
}

TEST(AuthorCommandsTest, TheShippedLevelListsMatchTheirFolders) {
    EXPECT_EQ(Author({"levels", "check", "--resources", SIDELANE_SOURCE_DIR "/Resources"}).code, 0);
    EXPECT_EQ(Author({"bonus", "check", "--resources", SIDELANE_SOURCE_DIR "/Resources"}).code, 0);
}
}  // namespace
