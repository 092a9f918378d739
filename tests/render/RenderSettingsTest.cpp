/*
 * Checks how scene objects become the data of a frame: fog and sky settings, cameras, meshes and
 * the light. The fixture's tests put objects into a test engine's scene, then either ask the
 * component directly or build a RenderList and compare its fields. The two plain tests need no
 * scene: they set the fields of a RenderSettings and compare its fog amounts with values worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RegisterRenderTypes.h"
#include "platform/render/RenderList.h"
#include "platform/render/RenderSettings.h"
#include "platform/resources/Resources.h"
#include "tests/support/TestEngine.h"

namespace {
// Gives each test a fresh engine and scene, with helpers that add objects to it. The set of
// reported meshes lives as long as the test, so that several builds share it.
class RenderSceneTest : public ::testing::Test {
protected:
    // Registration comes before the test body because the scene data there names its component by
    // type, as "RenderSettings".
    void SetUp() override { RegisterRenderTypes(); }

    // Every box shares the one "box" mesh, so a mesh pointer does not tell two boxes apart.
    // Without a material the renderer's sharedMaterial stays null, and the box still counts as
    // opaque.
    MeshRenderer* Box(const std::string& name, glm::vec3 position, MaterialRef material = nullptr) {
        GameObject* object = test.scene().CreateObject(name);
        object->transform().SetPosition(position);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->mesh = Primitives::Shared("box");
        renderer->sharedMaterial = std::move(material);
        return renderer;
    }
    Camera* AddCamera(const std::string& name, glm::vec3 position, const std::string& tag = "Untagged") {
        GameObject* object = test.scene().CreateObject(name);
        object->SetTag(tag);
        object->transform().SetPosition(position);
        return object->AddComponent<Camera>();
    }
    // Uses a portrait aspect of 9:16, width over height, which also sets how wide the view is for
    // culling.
    RenderList Build() { return RenderList::Build(test.scene(), 9.0f / 16.0f, reported); }

    TestEngine test;
    std::set<std::uint64_t> reported;
};
}  // namespace

TEST_F(RenderSceneTest, SettingsLoadFromSceneDataAndTakeColoursFromTheirMaterials) {
    TempFolder folder;
    folder.Write("Materials/Sky.json",
                 R"({"shader": "Sky", "colors": {"_ColorLow": "#FF0000", "_ColorHigh": "#0000FF"}})");
    folder.Write("Materials/Fog.json", R"({"shader": "Unlit", "colors": {"_Color": "#00FF00"}})");
    folder.Write("Objects/Settings.json",
                 R"({"name": "Settings", "components": [{"type": "RenderSettings", "fields": {
        "skyMaterial": "Materials/Sky", "fogMaterial": "Materials/Fog", "fogMode": "Exponential", "fogDensity": 0.05,
        "heightFogColor": [0.1, 0.2, 0.3, 1], "heightFogHeight": 2, "heightFogDensity": 0.5, "heightFogDistance": 10}}]})");
    ResourceRoot root(folder.path());
    Resources::Instantiate(*Resources::LoadTemplate("Objects/Settings"));

    RenderSettings* settings = RenderSettings::Active();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->fogMode, FogMode::Exponential);
    EXPECT_EQ(settings->SkyLow(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(settings->SkyHigh(), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(settings->FogColor(), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(settings->HeightFogColor(), glm::vec4(0.1f, 0.2f, 0.3f, 1.0f)) << "no material: the field";

    // A theme's palette writes the material; the sky follows at once.
    Material::Load("Materials/Sky")->SetColor("_ColorLow", glm::vec4(1, 1, 0, 1));
    EXPECT_EQ(settings->SkyLow(), glm::vec4(1, 1, 0, 1));
    // Switching the sky material, as a theme does.
    auto night = std::make_shared<Material>("Sky");
    // Sets the high colour alone, so that the low one has to fall back to the settings' own field.
    night->SetColor("_ColorHigh", glm::vec4(0, 0, 0.2f, 1));
    settings->SetSkyMaterial(night);
    EXPECT_EQ(settings->SkyHigh(), glm::vec4(0, 0, 0.2f, 1));
    EXPECT_EQ(settings->SkyLow(), settings->skyColorLow) << "the new material has no low colour";

    RenderList list = Build();
    // The fog is packed as mode, start, end, density, with 2 standing for Exponential. Start and
    // end are not in the JSON and are compared with whatever the settings hold.
    EXPECT_EQ(list.fog, glm::vec4(2.0f, settings->fogStartDistance, settings->fogEndDistance, 0.05f));
    EXPECT_EQ(list.fogColor, glm::vec3(0, 1, 0));
    // Packed as height, falloff, density, distance; the leading 2 is the height from the JSON, not
    // a mode.
    EXPECT_EQ(list.heightFog, glm::vec4(2.0f, settings->heightFogFalloff, 0.5f, 10.0f));
}

TEST(RenderSettingsTest, FogAmountsFollowTheirModes) {
    RenderSettings s;
    s.fogStartDistance = 10;
    s.fogEndDistance = 30;
    s.fogDensity = 0.1f;
    struct Case {
        FogMode mode;
        float distance;
        float expected;
    };
    // Linear fog runs from start to end and is clamped: at 20 it is (20 - 10) / (30 - 10) = 0.5,
    // at 500 it stays 1. At distance 10 both exponential modes have the exponent 0.1 * 10 = 1 and
    // agree, so the case at 5 tells them apart: squared gives (0.1 * 5)^2 = 0.25, where the plain
    // mode would have 0.5.
    std::vector<Case> cases{
        {FogMode::Linear, 0, 0},
        {FogMode::Linear, 10, 0},
        {FogMode::Linear, 20, 0.5f},
        {FogMode::Linear, 500, 1},
        {FogMode::Exponential, 10, 1 - std::exp(-1.0f)},
        {FogMode::ExponentialSquared, 10, 1 - std::exp(-1.0f)},
        {FogMode::ExponentialSquared, 5, 1 - std::exp(-0.25f)},
    };
    for (const Case& c : cases) {
        s.fogMode = c.mode;
        EXPECT_NEAR(s.FogAmount(c.distance), c.expected, 1e-5f)
            << static_cast<int>(c.mode) << " at " << c.distance;
    }
    // Start and end at the same distance: a wall of fog there, not a division by zero.
    s.fogMode = FogMode::Linear;
    s.fogEndDistance = 10;
    EXPECT_EQ(s.FogAmount(9.9f), 0.0f);
    EXPECT_EQ(s.FogAmount(10.0f), 1.0f);
    // The switch wins over the distance: with fog on, 1000 would give 1.
    s.fog = false;
    EXPECT_EQ(s.FogAmount(1000.0f), 0.0f);
}

// The expected amount is density * height part * distance part. The height part is 1 below
// heightFogHeight and falls as exp(-rise / falloff) above it; the distance part is 1 -
// exp(-distance / heightFogDistance). At height 2 and far away that is 0.8 * exp(-2 / 2), about
// 0.294.
TEST(RenderSettingsTest, HeightFogLiesLowAndGrowsWithDistance) {
    RenderSettings s;
    s.heightFogHeight = 0;
    s.heightFogFalloff = 2;
    s.heightFogDensity = 0.8f;
    s.heightFogDistance = 10;
    EXPECT_NEAR(s.HeightFogAmount(-5, 1e6f), 0.8f, 1e-5f) << "full strength below the height, far away";
    EXPECT_NEAR(s.HeightFogAmount(2, 1e6f), 0.8f * std::exp(-1.0f), 1e-5f);
    EXPECT_EQ(s.HeightFogAmount(-5, 0), 0.0f) << "clear at the camera";
    EXPECT_NEAR(s.HeightFogAmount(-5, 10), 0.8f * (1 - std::exp(-1.0f)), 1e-5f);
    EXPECT_LT(s.HeightFogAmount(4, 50), s.HeightFogAmount(1, 50));
    // A density above 1 would give about 3 here; the amount has to stay a valid blend factor.
    s.heightFogDensity = 3;
    EXPECT_LE(s.HeightFogAmount(-5, 1e6f), 1.0f);
}

TEST_F(RenderSceneTest, TheMainCameraIsTheTaggedOneElseTheFirstEnabled) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = AddCamera("First", {0, 0, 0});
    EXPECT_EQ(Camera::main(), first);
    // Added second, so the tag has to win over the order of creation.
    Camera* tagged = AddCamera("Tagged", {0, 5, 0}, "MainCamera");
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    // The camera component itself stays enabled here; an inactive object is enough to rule it out.
    first->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderSceneTest, CameraLooksAlongItsForwardWithYUp) {
    Camera* camera = AddCamera("Eye", {0, 2, -10});
    // With no rotation the camera faces +z. The point is level with it and 10 units ahead, so it
    // lands in the middle of the viewport, and z returns the distance in front of the camera.
    glm::vec3 centre = camera->WorldToViewportPoint({0, 2, 0}, 9.0f / 16.0f);
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    glm::vec3 rightUp = camera->WorldToViewportPoint({1, 3, 0}, 9.0f / 16.0f);
    EXPECT_GT(rightUp.x, 0.5f);
    EXPECT_GT(rightUp.y, 0.5f);
    camera->transform().SetEulerAngles({0, 90, 0});  // now facing +x
    EXPECT_NEAR(camera->WorldToViewportPoint({10, 2, -10}, 1.0f).x, 0.5f, 1e-5f);
    // A point straight behind the camera would also have x = 0.5; the positive z shows that this
    // one is in front.
    EXPECT_GT(camera->WorldToViewportPoint({10, 2, -10}, 1.0f).z, 0.0f);
}

TEST_F(RenderSceneTest, TheListCullsUnseenMeshesAndOrdersTransparentOnesFarToNear) {
    AddCamera("Eye", {0, 0, 0}, "MainCamera");
    auto glass = std::make_shared<Material>("Unlit");
    glass->blend = BlendMode::Alpha;
    Box("Ahead", {0, 0, 10});
    Box("Behind", {0, 0, -10});
    Box("FarLeft", {-200, 0, 10});
    Box("Beyond far plane", {0, 0, 2000});
    MeshRenderer* near = Box("NearGlass", {0, 0, 5}, glass);
    MeshRenderer* far = Box("FarGlass", {0, 0, 50}, glass);
    MeshRenderer* hidden = Box("Disabled", {0, 0, 8});
    hidden->SetEnabled(false);

    RenderList list = Build();
    ASSERT_TRUE(list.hasCamera);
    ASSERT_EQ(list.opaque.size(), 1u);
    // Behind, FarLeft and Beyond far plane. The disabled box is skipped without being counted as
    // culled.
    EXPECT_EQ(list.culled, 3);
    ASSERT_EQ(list.transparent.size(), 2u);
    EXPECT_EQ(list.transparent[0].mesh, far->mesh.get());
    // Both glass boxes share a mesh, so it is the distances that show the far one comes first, as
    // blending needs.
    EXPECT_GT(list.transparent[0].distance, list.transparent[1].distance);
    (void)near;

    // Half-transparent through the renderer's colour counts as transparent too.
    MeshRenderer* ghost = Box("Ghost", {0, 0, 20});
    // This box has no material, so the alpha of 0.5 comes from the renderer's colour alone.
    ghost->SetColor({1, 1, 1, 0.5f});
    EXPECT_EQ(Build().transparent.size(), 3u);
}

TEST_F(RenderSceneTest, ABrokenMeshIsLeftOutAndReportedOnce) {
    AddCamera("Eye", {0, 0, 0});
    auto broken = std::make_shared<Mesh>();
    broken->SetVertices({{0, 0, 5}, {0, 1, 5}, {1, 0, 5}});
    // Three vertices allow the indices 0 to 2. The 9 sits at position 2 of the list, which is what
    // the message calls "triangle index 2".
    broken->SetTriangles({0, 1, 9});
    GameObject* object = test.scene().CreateObject("Shard");
    object->AddComponent<MeshRenderer>()->mesh = broken;
    Box("Fine", {0, 0, 10});

    EXPECT_EQ(Build().opaque.size(), 1u);
    // The second build meets the same broken mesh with the same set of reported ones, so the log
    // count below must still be 1.
    EXPECT_EQ(Build().opaque.size(), 1u);
    EXPECT_EQ(test.log().Count("mesh of \"Shard\" is not drawn: triangle index 2 is 9"), 1);
}

TEST_F(RenderSceneTest, TheFirstLightLightsTheFrame) {
    AddCamera("Eye", {0, 0, 0});
    EXPECT_EQ(Build().lightColor, glm::vec3(0.0f)) << "no light: only ambient";
    GameObject* sun = test.scene().CreateObject("Sun");
    sun->transform().SetEulerAngles({90, 0, 0});  // straight down
    Light* light = sun->AddComponent<Light>();
    light->color = {1, 0.5f, 0, 1};
    light->intensity = 2;
    RenderList list = Build();
    // Compared by distance because turning by 90 degrees leaves small rounding errors in the
    // direction.
    EXPECT_NEAR(glm::distance(list.lightDirection, glm::vec3(0, -1, 0)), 0.0f, 1e-5f);
    // Colour times intensity: (1, 0.5, 0) * 2. The result may exceed 1, and the colour's alpha is
    // dropped.
    EXPECT_EQ(list.lightColor, glm::vec3(2, 1, 0));
    EXPECT_EQ(list.ambient, glm::vec3(light->ambientColor));
}
