/*
 * Runs the theme subcommands of the author command in-process against a small palette file and
 * checks the exit code, the printed text and the file left on disk. The fixture writes a fresh
 * palette for each test, and Author captures both output streams beside the code. The tests then
 * parse the file again, so they judge what was saved and not what was held in memory. Code 0 means
 * done, 1 means the input was refused with nothing written, and 2 means the command line itself
 * was malformed.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/common/AuthorCommands.h"
#include "platform/io/Files.h"
#include "tests/support/TestEngine.h"
#include "themes/ThemeScriptable.h"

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

// A palette with a note of the designer's beside the fields the game knows.
class ThemeCommandTest : public ::testing::Test {
protected:
    ThemeCommandTest() {
        folder.Write("Meadow1.json", R"({"type": "ThemeScriptable", "comment": "spring",
            "newGroupColors": {"Decor": "#00FF00"}})");
    }
    std::string Text() const { return *Files::ReadAll(file); }
    ThemeScriptable Read() const { return ThemeScriptable::FromJson(nlohmann::json::parse(Text()), file); }

    // Must stay above file, whose initializer uses it: members are built in the order they are
    // declared.
    TempFolder folder;
    std::string file = (folder / "Meadow1.json").string();
};
}  // namespace

TEST_F(ThemeCommandTest, AddSetsRoleColoursAndKeepsTheRestOfTheFile) {
    // Ground comes twice and the later pair wins, so the result is blue and not red.
    Outcome added =
        Author({"theme", "add", file, "Ground", "#FF0000", "Ground", "#0000FF80", "Obstacles", "#112233"});
    ASSERT_EQ(added.code, 0) << added.err;
    ThemeScriptable palette = Read();
    // Eight digits carry alpha: 0x80 is 128, hence 128/255. Six digits, as in Decor, mean alpha 1.
    EXPECT_EQ(palette.newGroupColors.at(GroupType::Ground), glm::vec4(0, 0, 1, 128 / 255.0f));
    EXPECT_EQ(palette.newGroupColors.at(GroupType::Decor), glm::vec4(0, 1, 0, 1));
    EXPECT_TRUE(palette.colorsToAddGroupColors.empty());
    EXPECT_EQ(nlohmann::json::parse(Text())["comment"], "spring");
    EXPECT_NE(added.out.find("Obstacles #112233"), std::string::npos) << added.out;

    Outcome shown = Author({"theme", "show", file});
    EXPECT_EQ(shown.code, 0);
    EXPECT_NE(shown.out.find("Ground #0000FF80"), std::string::npos) << shown.out;
}

TEST_F(ThemeCommandTest, GradientGivesTheSkyRolesAndTheHeightFogAtItsPercentage) {
    Outcome done = Author({"theme", "gradient", file, "#FF0000", "#0000FF", "20", "50"});
    ASSERT_EQ(done.code, 0) << done.err;
    ThemeScriptable palette = Read();
    EXPECT_EQ(palette.newGroupColors.at(GroupType::SkyBoxLow), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(palette.newGroupColors.at(GroupType::SkyBoxHigh), glm::vec4(0, 0, 1, 1));
    // Halfway from red to blue, for the last argument, 50.
    EXPECT_EQ(palette.newGroupColors.at(GroupType::GroundHeightFog), glm::vec4(0.5f, 0, 0.5f, 1));
    EXPECT_FLOAT_EQ(palette.fogColorPercentageOnGradient, 20.0f);
    // The fog sits 20 percent along the gradient, so red has fallen from 1 to 0.8.
    EXPECT_FLOAT_EQ(palette.fogColor.x, 0.8f);
}

TEST_F(ThemeCommandTest, BadInputNamesTheFileAndTheFieldAndWritesNothing) {
    folder.Write("Broken.json", R"({"type": "ThemeScriptable", "newGroupColors": {"Grass": "#FF0000"}})");
    const std::string broken = (folder / "Broken.json").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"theme", "add", file, "Grass", "#FF0000"}, file + ": newGroupColors: \"Grass\" is no role"},
        {{"theme", "add", file, "Ground", "#FF0000", "Decor", "green"},
         file + ": newGroupColors.Decor: \"green\" is not a colour"},
        {{"theme", "gradient", file, "#FF0000", "blue"},
         file + ": gradientOneColor: \"blue\" is not a colour"},
        {{"theme", "gradient", file, "#FF0000", "#0000FF", "120", "50"},
         file + ": fogColorPercentageOnGradient: \"120\" is not a percentage"},
        {{"theme", "add", broken, "Ground", "#FF0000"},
         broken + ": ThemeScriptable.newGroupColors.Grass: no such role"},
        {{"theme", "show", (folder / "Missing.json").string()}, "Missing.json: no such file"},
    };
    // Both files are compared as whole text after the cases have run. The case with "green" has a
    // valid Ground pair ahead of the bad one, so an unchanged file also shows that no half of a
    // command is saved.
    const std::string before = Text();
    const std::string brokenBefore = *Files::ReadAll(broken);
    for (const Case& c : cases) {
        Outcome refused = Author(c.args);
        EXPECT_EQ(refused.code, 1) << c.message;
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("nothing written"), std::string::npos) << refused.err;
    }
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(*Files::ReadAll(broken), brokenBefore);
    // A role without its colour and an unknown verb are usage errors, told apart from bad values
    // by code 2.
    EXPECT_EQ(Author({"theme", "add", file, "Ground"}).code, 2);
    EXPECT_EQ(Author({"theme", "paint", file}).code, 2);
}
