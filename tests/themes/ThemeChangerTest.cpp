/*
 * Runs a ThemeChanger over small JSON materials and environment templates in a temporary folder,
 * and checks what a theme change does to the scene, the sky and the material colours. The fixture
 * builds the scene and a theme that points at template 3; each test adds a palette, calls Awake
 * and then ChangeTheme. Results are read back through the shared material cache, the parent's
 * children, the active RenderSettings and the captured log. Awake has to come first, because it
 * files the containers under their roles.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/resources/Resources.h"
#include "tests/support/TestEngine.h"
#include "themes/ThemeChanger.h"
#include "themes/ThemeList.h"

namespace {
const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kGreen{0, 1, 0, 1};
const glm::vec4 kBlue{0, 0, 1, 1};

// A theme changer over materials and environment templates written by the test.
class ThemeChangerTest : public ::testing::Test {
protected:
    ThemeChangerTest() {
        // The ground, terrain and decor materials start white, so a red, green or blue reading can
        // only come from a palette.
        folder.Write("M/Ground.json", R"({"shader": "Lit", "colors": {"_Color": "#FFFFFF"}})");
        folder.Write("M/Terrain.json",
                     R"({"shader": "Lit", "colors": {"_Color": "#FFFFFF", "_Rim": "#FFFFFF"}})");
        folder.Write("M/Decor.json", R"({"shader": "Lit", "colors": {"_Color": "#FFFFFF"}})");
        folder.Write("M/Sky3.json",
                     R"({"shader": "Sky", "colors": {"_ColorLow": "#FF0000", "_ColorHigh": "#0000FF"}})");
        folder.Write("ThemeObjects/3.json",
                     R"({"name": "Hills", "position": [7, 1, 2], "rotation": [0, 45, 0],
            "children": [{"name": "Hill"}]})");
        // Loaded materials and palettes are cached beyond one test, so earlier copies are dropped
        // before the first Load below.
        Material::ClearCache();
        ThemeScriptable::ClearCache();
        test.scene().CreateObject("Settings")->AddComponent<RenderSettings>();
        parent = test.scene().CreateObject("ThemeObjects");
        // The parent is moved and turned so that a position or rotation taken in the wrong space
        // shows up in the placement test.
        parent->transform().SetPosition({4, 0, 9});
        parent->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
        GameObject* holder = test.scene().CreateObject("Managers");
        holder->SetDormant(true);
        changer = holder->AddComponent<ThemeChanger>();
        changer->themeObjectsParentT = parent;
        // Two Ground containers stand on either side of the Decor one, and the second colours two
        // properties of one material. That lets a test see both the order within a role and a
        // colour reaching more than one member.
        changer->groupContainers = {
            Container(GroupType::Ground, {{"M/Ground", "_Color"}}),
            Container(GroupType::Decor, {{"M/Decor", "_Color"}}),
            Container(GroupType::Ground, {{"M/Terrain", "_Color"}, {"M/Terrain", "_Rim"}})};
        theme.name = "Hills";
        theme.themeEnvironmentIndexAtResources = 3;
        theme.skyMat = Material::Load("M/Sky3");
    }
    ~ThemeChangerTest() override {
        // The cached materials came from this test's folder, so they are dropped for whichever
        // test runs next.
        Material::ClearCache();
        ThemeScriptable::ClearCache();
    }

    static ColorGroupContainer Container(GroupType role,
                                         std::vector<std::pair<std::string, std::string>> members) {
        ColorGroupContainer container;
        container.colorGroupType = role;
        for (const auto& [path, property] : members) {
            MaterialAndColorName member;
            member.currentMat = Material::Load(path);
            member.colorPropertyString = property;
            container.memberInfos.push_back(member);
        }
        return container;
    }
    static ThemeScriptableRef Palette(std::map<GroupType, glm::vec4> colours) {
        auto palette = std::make_shared<ThemeScriptable>();
        palette->newGroupColors = std::move(colours);
        return palette;
    }
    // Load must hand back the same cached material the changer coloured; a fresh read of the JSON
    // would give white again.
    static glm::vec4 Colour(const std::string& path, const std::string& property = "_Color") {
        return Material::Load(path)->GetColor(property);
    }

    TempFolder folder;
    ResourceRoot root{folder.path()};
    TestEngine test;
    GameObject* parent = nullptr;
    ThemeChanger* changer = nullptr;
    ThemeList theme;
};
}  // namespace

TEST_F(ThemeChangerTest, TheEnvironmentReplacesTheActiveDecorationAtTheParentsOriginAndTheSkySwitches) {
    Ref<GameObject> old = test.scene().CreateObject("OldHills", parent);
    GameObject* stored = test.scene().CreateObject("Stored", parent);
    // An inactive child does not count as the current decoration and must outlive the change.
    stored->SetActive(false);
    changer->Awake();
    theme.themeList = {Palette({})};

    changer->ChangeTheme(&theme);
    test.Frame();

    EXPECT_FALSE(old);
    ASSERT_EQ(parent->transform().childCount(), 2);
    EXPECT_EQ(parent->transform().GetChild(0)->gameObject(), stored);
    const Transform& placed = *parent->transform().GetChild(1);
    EXPECT_EQ(placed.gameObject()->name(), "Hills");
    // The template's own position (7, 1, 2) is dropped: a zero local offset puts the object on the
    // parent's origin at (4, 0, 9).
    EXPECT_EQ(placed.localPosition(), glm::vec3(0.0f));
    glm::quat world = placed.rotation();
    // The world rotation is the identity in spite of the parent's 90 degrees and the template's
    // 45. The absolute dot product is used because q and -q are the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(world, glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);
    EXPECT_EQ(RenderSettings::Active()->skyMaterial, Material::Load("M/Sky3"));
    EXPECT_EQ(RenderSettings::Active()->SkyLow(), kRed);
}

TEST_F(ThemeChangerTest, APaletteColoursEveryContainerOfItsRolesInOrderAndLeavesOtherRolesAlone) {
    changer->Awake();
    const auto& ground = changer->typesToGroupContainers.at(GroupType::Ground);
    ASSERT_EQ(ground.size(), 2u);
    EXPECT_EQ(ground[0].memberInfos[0].currentMat->path(), "M/Ground");
    EXPECT_EQ(ground[1].memberInfos[0].currentMat->path(), "M/Terrain");

    // Obstacles has no container: nothing happens for it.
    theme.themeList = {
        Palette({{GroupType::Ground, kGreen}, {GroupType::Decor, kRed}, {GroupType::Obstacles, kBlue}})};
    changer->ChangeTheme(&theme);
    EXPECT_EQ(Colour("M/Ground"), kGreen);
    EXPECT_EQ(Colour("M/Terrain"), kGreen);
    EXPECT_EQ(Colour("M/Terrain", "_Rim"), kGreen);
    EXPECT_EQ(Colour("M/Decor"), kRed);

    // Without a Decor entry the decor keeps what the last palette gave it.
    theme.themeList = {Palette({{GroupType::Ground, kBlue}})};
    changer->ChangeTheme(&theme);
    EXPECT_EQ(Colour("M/Ground"), kBlue);
    EXPECT_EQ(Colour("M/Terrain"), kBlue);
    EXPECT_EQ(Colour("M/Decor"), kRed);
    EXPECT_TRUE(test.log().lines().empty() || !test.log().Contains("error:"));
}

TEST_F(ThemeChangerTest, AThemeWithoutPalettesIsNamedInAnErrorAndTheColoursStay) {
    changer->Awake();
    theme.themeList = {Palette({{GroupType::Ground, kGreen}})};
    changer->ChangeTheme(&theme);
    // The green from the first change has to survive a second change that brings no palette.
    theme.themeList.clear();

    changer->ChangeTheme(&theme);
    test.Frame();

    EXPECT_EQ(test.log().Count("error: theme \"Hills\" has no palette in themeList"), 1);
    EXPECT_EQ(Colour("M/Ground"), kGreen);
    EXPECT_EQ(parent->transform().childCount(), 1);  // the environment is still replaced
}

TEST_F(ThemeChangerTest, AMissingEnvironmentTemplateIsReportedAndTheColoursAreStillApplied) {
    changer->Awake();
    // No ThemeObjects/9 was written, so the environment lookup fails while the palette itself is
    // valid.
    theme.themeEnvironmentIndexAtResources = 9;
    theme.themeList = {Palette({{GroupType::Decor, kBlue}})};

    changer->ChangeTheme(&theme);

    EXPECT_TRUE(test.log().Contains("ThemeObjects/9"));
    EXPECT_EQ(Colour("M/Decor"), kBlue);
}
