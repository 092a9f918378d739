/*
 * Checks the palette type by itself: how gradient ends and percentages turn into role colours, how
 * staged entries are merged, and how a palette is written to JSON, read back and refused when
 * malformed. Palettes are built in memory or from inline JSON, except in the last test, which
 * loads the game's own through the resource root.
 */
#include <gtest/gtest.h>

#include "platform/resources/Resources.h"
#include "tests/support/TestEngine.h"
#include "themes/ThemeScriptable.h"

namespace {
const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kBlue{0, 0, 1, 1};
}  // namespace

TEST(ThemeScriptableTest, GradientEndsGiveTheSkyRolesAndThePercentagesPickTheFogColours) {
    ThemeScriptable palette;
    palette.gradientZeroColor = kRed;
    palette.gradientOneColor = kBlue;
    palette.fogColorPercentageOnGradient = 25;

    // At 25 percent of the way from red to blue the mix is 0.75 red and 0.25 blue. The ground fog
    // is expected at the midpoint, from a percentage left at its default here.
    palette.OnGradientColorsChanged();

    EXPECT_EQ(palette.newGroupColors.at(GroupType::SkyBoxLow), kRed);
    EXPECT_EQ(palette.newGroupColors.at(GroupType::SkyBoxHigh), kBlue);
    EXPECT_EQ(palette.newGroupColors.at(GroupType::GroundHeightFog), glm::vec4(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(palette.fogColor, glm::vec4(0.75f, 0, 0.25f, 1));
    // The fog colour is an authoring value: it is not a palette entry by itself.
    EXPECT_EQ(palette.newGroupColors.count(GroupType::S_RendererFog), 0u);
    // Positions outside 0 to 1 take the nearest end instead of extrapolating.
    EXPECT_EQ(palette.skyBoxGradient.Evaluate(-1.0f), kRed);
    EXPECT_EQ(palette.skyBoxGradient.Evaluate(2.0f), kBlue);
}

TEST(ThemeScriptableTest, StagedEntriesReplaceEarlierOnesInOrderAndTheStagingListEmpties) {
    ThemeScriptable palette;
    palette.newGroupColors[GroupType::Decor] = kBlue;
    // Ground is staged twice, blue then red, and the later entry wins; Decor is not staged and
    // must keep its blue.
    palette.colorsToAddGroupColors = {
        {GroupType::Ground, kBlue}, {GroupType::Ground, kRed}, {GroupType::Obstacles, kRed}};

    palette.AddFromList();
    palette.SetFogColor();

    EXPECT_EQ(palette.newGroupColors.at(GroupType::Ground), kRed);
    EXPECT_EQ(palette.newGroupColors.at(GroupType::Obstacles), kRed);
    EXPECT_EQ(palette.newGroupColors.at(GroupType::Decor), kBlue);
    EXPECT_TRUE(palette.colorsToAddGroupColors.empty());
}

TEST(ThemeScriptableTest, ThePaletteSurvivesWritingAndReadingAndKeepsTheFilesOtherKeys) {
    ThemeScriptable palette;
    // These channel values are exact in binary floating point, so plain equality works after the
    // round trip.
    palette.newGroupColors = {{GroupType::Ground, kRed},
                              {GroupType::GroundHeightFog, glm::vec4(0.25f, 0.5f, 0.75f, 0.5f)}};
    palette.fogColorPercentageOnGradient = 12;
    // FromJson insists on the type key, so the read below succeeds only if the key is still in the
    // object after WriteInto.
    nlohmann::json data = {{"type", "ThemeScriptable"}};

    palette.WriteInto(data);
    ThemeScriptable read = ThemeScriptable::FromJson(data, "Themes/P.json");

    EXPECT_EQ(read.newGroupColors, palette.newGroupColors);
    EXPECT_EQ(read.fogColorPercentageOnGradient, 12);
    // nlohmann compares integers and floats by value, so 1 matches a stored 1.0.
    EXPECT_EQ(data["newGroupColors"]["Ground"], nlohmann::json::array({1, 0, 0, 1}));
}

TEST(ThemeScriptableTest, BadPaletteDataNamesTheFileAndTheField) {
    struct Case {
        const char* data;
        const char* message;
    } cases[] = {
        {R"({"type": "ThemeScriptable", "newGroupColors": {"Grass": "#FF0000"}})",
         "P.json: ThemeScriptable.newGroupColors.Grass: no such role"},
        {R"({"type": "ThemeScriptable", "newGroupColors": {"Ground": "red"}})",
         "P.json: ThemeScriptable.newGroupColors.Ground: expected a colour"},
        {R"({"type": "ThemeScriptable", "fogColorPercentageOnGradient": "half"})",
         "P.json: ThemeScriptable.fogColorPercentageOnGradient: expected a number"},
        {R"({"type": "LevelUnit"})", "P.json: type: expected \"ThemeScriptable\""},
        {R"({"type": "ThemeScriptable", "colours": {}})", "P.json: ThemeScriptable.colours: no such field"},
    };
    for (const Case& c : cases) {
        // A case passes only if LoadError is thrown; the message is matched as a substring, so the
        // text around it is free.
        try {
            ThemeScriptable::FromJson(nlohmann::json::parse(c.data), "Themes/P.json");
            ADD_FAILURE() << c.data << " was accepted";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ThemeScriptableTest, EveryAuthoredPaletteOfTheGameLoads) {
    ResourceRoot root(GameResourceRoot());
    ThemeScriptable::ClearCache();
    std::vector<std::string> palettes;
    // The folder may hold other kinds of JSON, so entries are picked by type; one without a type
    // key gives an empty string and is passed over.
    for (const std::string& name : Resources::List("Themes"))
        if (Resources::LoadJson("Themes/" + name).value("type", "") == "ThemeScriptable")
            palettes.push_back(name);
    // Guards against an empty listing, with which the loop below would pass without checking a
    // single palette.
    EXPECT_GE(palettes.size(), 8u);
    for (const std::string& name : palettes) {
        ThemeScriptableRef palette = ThemeScriptable::Load("Themes/" + name);
        EXPECT_TRUE(palette->newGroupColors.count(GroupType::Ground)) << name;
        EXPECT_TRUE(palette->newGroupColors.count(GroupType::SkyBoxLow)) << name;
    }
    ThemeScriptable::ClearCache();
}
