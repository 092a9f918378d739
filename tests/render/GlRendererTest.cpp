#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/StaticBatches.h"
#include "platform/window/Window.h"
#include "tests/support/Commands.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestMeshes.h"

namespace {
// A hidden window's context and the OpenGL renderer on it, current for the test, on desktop GL
// and on GL ES (the phone's dialect); skipped where no display (not even an offscreen one) can
// give such a context (in CI, where Mesa gives both, that fails).
class GlRendererTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { Open(false); }
    void TearDown() override {
        active.reset();
        renderer.reset();
        window.reset();
    }
    // A window of its own depth buffer lets frames be drawn straight into it.
    void Open(bool depthBuffer) {
        TearDown();
        try {
            WindowOptions options;
            options.hidden = true;
            options.size = {90, 160};
            options.es = GetParam();
            options.depthBuffer = depthBuffer;
            window = std::make_unique<Window>(options);
            renderer = std::make_unique<GlRenderer>(0);
        } catch (const std::exception& e) {
            SKIP_OR_FAIL_IN_CI("no such OpenGL context here: " << e.what());
        }
        renderer->SetOutputSize({90, 160});
        active = std::make_unique<ActiveRenderer>(*renderer);
    }

    GameObject* Object(const std::string& name, glm::vec3 position) {
        GameObject* object = test.scene().CreateObject(name);
        object->transform().SetPosition(position);
        return object;
    }
    Camera* Eye() {
        GameObject* eye = Object("Eye", {0, 0, 0});
        eye->SetTag("MainCamera");
        return eye->AddComponent<Camera>();
    }
    glm::vec3 Pixel(const Bitmap& frame, int x, int y) { return glm::vec3(frame.At(x, y)) / 255.0f; }

    // The dig face: a quad whose uvs span the mask (dug by DigOneStroke), drawn with it. Where
    // the mask is dug the face is not drawn and the sky shows through.
    void ExpectFaceDugWhereTheMaskIs(RenderTexture& mask) {
        Camera* eye = Eye();
        auto* settings = Object("Settings", {0, 0, 0})->AddComponent<RenderSettings>();
        settings->fog = settings->heightFog = false;
        settings->skyColorLow = settings->skyColorHigh = {0, 0, 1, 1};
        auto face = std::make_shared<Material>("LitMasked");
        face->SetColor({1, 1, 1, 1});
        face->SetTexture("_MaskTex", std::shared_ptr<const Texture>(&mask, [](const Texture*) {}));
        GameObject* quad = Object("Face", {0, 0, 3});
        quad->transform().SetLocalScale({2, 2, 1});
        auto* renderer3d = quad->AddComponent<MeshRenderer>();
        renderer3d->mesh = Primitives::Shared("quad");
        renderer3d->sharedMaterial = face;
        renderer->RenderFrame(test.scene());
        Bitmap frame = renderer->ReadFrame();
        // The quad spans (-1, -1) to (1, 1): its uv (0.25, 0.25) is dug, blue sky shows there;
        // at (0.75, 0.75) the face is drawn.
        auto at = [&](glm::vec3 world) {
            glm::vec3 v = eye->WorldToViewportPoint(world, renderer->aspect());
            return Pixel(frame, static_cast<int>(v.x * 90), static_cast<int>((1.0f - v.y) * 160));
        };
        glm::vec3 hole = at({-0.5f, -0.5f, 3}), solid = at({0.5f, 0.5f, 3});
        EXPECT_GT(hole.z, 0.9f);
        EXPECT_LT(hole.x, 0.1f);
        EXPECT_GT(solid.x, 0.2f) << "the face, not sky";
    }

    TestEngine test;
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<ActiveRenderer> active;
};

int CountDark(const Bitmap& b) {
    int n = 0;
    for (size_t i = 0; i < b.pixels.size(); i += 4)
        if (b.pixels[i] < 128) ++n;
    return n;
}

// Two frames that differ by a hair at most (transforms applied ahead of the device round
// differently): no channel by more than 2, under one value in 200 at all.
void ExpectAlmostTheSame(const Bitmap& a, const Bitmap& b) {
    int differing = 0, worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        int d = std::abs(static_cast<int>(a.pixels[i]) - static_cast<int>(b.pixels[i]));
        worst = std::max(worst, d);
        if (d > 0) ++differing;
    }
    EXPECT_LE(worst, 2);
    EXPECT_LE(differing, static_cast<int>(a.pixels.size() / 200));
}

// A 64 x 64 mask cleared white, dug by one brush stroke (an ellipse of radii 8 and 16 texels
// around texel (16, 16)), and read back.
void DigOneStroke(RenderTexture& mask) {
    mask.Clear({1, 1, 1, 1});
    Material brush("MaskBrush");
    brush.SetVector("_ScaleOffset", {10, 20, 8, 4});
    Mesh circle = Circle({12, 21}, 1.0f, 32);
    mask.DrawMesh(circle, glm::mat4(1.0f), brush, 0);
    mask.DrawMesh(circle, glm::mat4(1.0f), brush, 1);
    Bitmap dug = mask.ReadPixels();
    EXPECT_EQ(dug.At(16, 16), glm::u8vec4(0, 0, 0, 255));
    EXPECT_EQ(dug.At(16, 47), glm::u8vec4(255, 255, 255, 255));
    double area = glm::pi<double>() * 8 * 16;
    EXPECT_NEAR(CountDark(dug), area, area * 0.05);
}
}  // namespace

TEST_P(GlRendererTest, DrawsTheSkyBehindAndALitMeshInFrontWithItsThemeColour) {
    Eye();
    Object("Sun", {0, 0, 0})->transform().SetEulerAngles({0, 0, 0});  // shining along +z, at the box's face
    test.scene().FindObjectByName("Sun")->AddComponent<Light>()->ambientColor = {0.2f, 0.2f, 0.2f, 1};
    auto* settings = Object("Settings", {0, 0, 0})->AddComponent<RenderSettings>();
    settings->fog = false;
    settings->heightFog = false;
    settings->skyColorLow = {1, 1, 0, 1};
    settings->skyColorHigh = {0, 0, 1, 1};
    auto paint = std::make_shared<Material>("Lit");
    paint->SetColor({1, 0, 0, 1});
    paint->SetColor("_SpecColor", {1, 1, 1, 0});
    auto* box = Object("Box", {0, 0, 5})->AddComponent<MeshRenderer>();
    box->mesh = Primitives::Shared("box");
    box->sharedMaterial = paint;
    auto* behind = Object("Behind", {0, 0, -5})->AddComponent<MeshRenderer>();
    behind->mesh = Primitives::Shared("box");

    renderer->RenderFrame(test.scene());
    Bitmap frame = renderer->ReadFrame();
    ASSERT_EQ(frame.width, 90);
    ASSERT_EQ(frame.height, 160);
    EXPECT_EQ(renderer->stats().meshes, 1);
    EXPECT_EQ(renderer->stats().culled, 1);
    EXPECT_EQ(renderer->stats().drawCalls, 2) << "the box and the sky";

    // The face towards the camera faces the light head on: full red.
    glm::vec3 centre = Pixel(frame, 45, 80);
    EXPECT_NEAR(centre.x, 1.0f, 0.02f);
    EXPECT_LT(centre.y, 0.05f);
    // Sky: blue towards the top, yellow towards the horizon.
    glm::vec3 top = Pixel(frame, 45, 0), low = Pixel(frame, 45, 60);
    EXPECT_GT(top.z, low.z + 0.2f);
    EXPECT_GT(low.x, top.x + 0.2f);

    // A theme changes the shared material: the next frame shows it.
    paint->SetColor({0, 1, 0, 1});
    renderer->RenderFrame(test.scene());
    EXPECT_GT(Pixel(renderer->ReadFrame(), 45, 80).y, 0.95f);
}

// Lit meshes with a texture are drawn with it, one by one and as instances; lit meshes
// without one are drawn plain.
TEST_P(GlRendererTest, LitMeshesShowTheirTextureAndPlainOnesTheirColour) {
    Eye();
    Object("Sun", {0, 0, 0})->transform().SetEulerAngles({0, 0, 0});
    test.scene().FindObjectByName("Sun")->AddComponent<Light>()->ambientColor = {0.2f, 0.2f, 0.2f, 1};
    auto* settings = Object("Settings", {0, 0, 0})->AddComponent<RenderSettings>();
    settings->fog = settings->heightFog = false;
    Bitmap stripes(2, 1);
    stripes.Set(0, 0, {255, 0, 0, 255});
    stripes.Set(1, 0, {0, 0, 255, 255});
    auto striped = std::make_shared<Material>("Lit");
    striped->SetColor("_SpecColor", {1, 1, 1, 0});
    striped->SetTexture("_MainTex", std::make_shared<Texture2D>(stripes));
    auto plain = std::make_shared<Material>("Lit");
    plain->SetColor({0, 1, 0, 1});
    plain->SetColor("_SpecColor", {1, 1, 1, 0});
    const auto quad = [&](glm::vec3 at, std::shared_ptr<Material> material) {
        GameObject* object = Object("Quad", at);  // facing the camera
        auto* r = object->AddComponent<MeshRenderer>();
        r->mesh = Primitives::Shared("quad");
        r->sharedMaterial = std::move(material);
    };
    // Two striped quads (drawn as instances) above, one plain below.
    quad({-0.6f, 1.0f, 4}, striped);
    quad({0.6f, 1.0f, 4}, striped);
    quad({0, -1.0f, 4}, plain);
    renderer->RenderFrame(test.scene());
    Bitmap frame = renderer->ReadFrame();
    int red = 0, blue = 0, green = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 90; ++x) {
            glm::vec3 p = Pixel(frame, x, y);
            if (p.x > 0.5f && p.z < 0.2f) ++red;
            if (p.z > 0.5f && p.x < 0.2f && p.y < 0.2f) ++blue;
        }
    for (int y = 80; y < 160; ++y)
        for (int x = 0; x < 90; ++x)
            if (Pixel(frame, x, y).y > 0.5f && Pixel(frame, x, y).x < 0.2f) ++green;
    EXPECT_GT(red, 50);
    EXPECT_GT(blue, 50);
    EXPECT_GT(green, 100);
}

TEST_P(GlRendererTest, TheMaskOnTheDeviceMatchesTheCpuOneAndHidesTheDugFace) {
    RenderTexture mask(64, 64);
    DigOneStroke(mask);
    ExpectFaceDugWhereTheMaskIs(mask);
}

// One-channel masks are layers of one texture that grows as masks are made: each keeps its own
// texels through the growth, is sampled from its own layer, and a layer given back starts a new
// mask cleared.
TEST_P(GlRendererTest, OneChannelMasksKeepTheirOwnTexelsAsTheyAreAdded) {
    RenderTexture dug(64, 64, false, TextureFormat::R8);
    DigOneStroke(dug);
    std::vector<std::unique_ptr<RenderTexture>> others;
    for (int i = 0; i < 9; ++i) {
        others.push_back(std::make_unique<RenderTexture>(64, 64, false, TextureFormat::R8));
        others.back()->Clear(glm::vec4(static_cast<float>(i + 1) / 10.0f));
    }
    Bitmap kept = dug.ReadPixels();
    EXPECT_EQ(kept.At(16, 16), glm::u8vec4(0, 0, 0, 255));
    EXPECT_EQ(kept.At(16, 47), glm::u8vec4(255, 255, 255, 255));
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(others[i]->ReadPixels().At(5, 5).x, (i + 1) * 25.5, 1.0) << i;
    others[3].reset();
    renderer->RenderFrame(test.scene());  // gives the dead mask's layer back
    RenderTexture fresh(64, 64, false, TextureFormat::R8);
    EXPECT_EQ(fresh.ReadPixels().At(5, 5), glm::u8vec4(0, 0, 0, 255));
    ExpectFaceDugWhereTheMaskIs(dug);

    // Sampled as a plain texture, it shows its texels too, and their later changes.
    RenderTexture copy(64, 64);
    Material show("Unlit");
    show.SetTexture("_MainTex", std::shared_ptr<const Texture>(&dug, [](const Texture*) {}));
    const glm::mat4 square = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.5f, 0.0f));
    copy.DrawMesh(*Primitives::Shared("quad"), square, show);
    EXPECT_EQ(copy.ReadPixels().At(16, 16).x, 0);
    EXPECT_EQ(copy.ReadPixels().At(16, 47).x, 255);
    dug.Clear({1, 1, 1, 1});
    copy.DrawMesh(*Primitives::Shared("quad"), square, show);
    EXPECT_EQ(copy.ReadPixels().At(16, 16).x, 255);
}

// When every mask of a size has gone (a level left), the next one starts on new storage, as
// fresh as the first.
TEST_P(GlRendererTest, MasksMadeAfterAllOthersWentStartCleared) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        {
            RenderTexture first(32, 32, false, TextureFormat::R8), second(32, 32, false, TextureFormat::R8);
            EXPECT_EQ(first.ReadPixels().At(3, 3), glm::u8vec4(0, 0, 0, 255));
            first.Clear({1, 1, 1, 1});
            second.Clear({0.5f, 0.5f, 0.5f, 1});
            EXPECT_EQ(first.ReadPixels().At(3, 3), glm::u8vec4(255, 255, 255, 255));
            EXPECT_EQ(second.ReadPixels().At(3, 3).x, 128);
        }
        renderer->RenderFrame(test.scene());
    }
}

// The dig mask's own format: one channel on the device, read back as grey, with no copy left in
// memory once the device holds it; a fresh one starts transparent black without one.
TEST_P(GlRendererTest, AOneChannelMaskKeepsItsTexelsOnTheDeviceOnly) {
    RenderTexture fresh(8, 8, false, TextureFormat::R8);
    EXPECT_EQ(fresh.ReadPixels().At(3, 3), glm::u8vec4(0, 0, 0, 255));
    EXPECT_FALSE(fresh.hasCpuTexels());

    RenderTexture mask(64, 64, false, TextureFormat::R8);
    DigOneStroke(mask);
    EXPECT_FALSE(mask.hasCpuTexels());

    // A mask drawn in memory first (as the null renderer does) starts its device copy from it.
    RenderTexture drawn(4, 4, false, TextureFormat::R8);
    drawn.FillTexels({200, 10, 10, 255});
    EXPECT_EQ(drawn.ReadPixels().At(1, 2), glm::u8vec4(200, 200, 200, 255));
    EXPECT_FALSE(drawn.hasCpuTexels());
}

// A new level clears its masks while the last level's still stand (that one goes at the end of
// the frame): they take the layers the old ones give back, so the storage does not grow, and
// start as cleared, not with the dug texels a layer held.
TEST_P(GlRendererTest, MasksClearedWhileTheOldOnesStandTakeTheirLayers) {
    std::vector<std::unique_ptr<RenderTexture>> old;
    for (int i = 0; i < 4; ++i) {
        old.push_back(std::make_unique<RenderTexture>(64, 64, false, TextureFormat::R8));
        DigOneStroke(*old.back());
    }
    ASSERT_EQ(renderer->maskLayersHeld(), 4);
    std::vector<std::unique_ptr<RenderTexture>> next;
    for (int i = 0; i < 4; ++i) {
        next.push_back(std::make_unique<RenderTexture>(64, 64, false, TextureFormat::R8));
        next.back()->Clear({1, 1, 1, 1});
    }
    old.clear();
    for (auto& mask : next) {
        EXPECT_EQ(CountDark(mask->ReadPixels()), 0) << "cleared white, nothing dug";
        DigOneStroke(*mask);
    }
    EXPECT_EQ(renderer->maskLayersHeld(), 4);
}

TEST_P(GlRendererTest, OverlayPassesDrawOnTopInCanvasUnits) {
    Eye();
    Object("Settings", {0, 0, 0})->AddComponent<RenderSettings>()->skyColorLow = {0, 0, 0, 1};
    auto glyphs = std::make_shared<Texture2D>(2, 1, TextureFormat::R8);
    glyphs->SetTexels({255, 0});
    glyphs->filter = TextureFilter::Nearest;
    int passes = 0;
    renderer->AddOverlayPass([&](OverlayContext& context, Scene&) {
        ++passes;
        EXPECT_EQ(context.screenSize(), glm::ivec2(90, 160));
        context.SetCanvasSize({1080, 1920});
        // The top-left quarter of the canvas in white; below it an R8 texture: white where the
        // texel is 255, nothing where it is 0.
        context.DrawQuad({0, 0, 540, 960}, {1, 1, 1, 1});
        context.DrawQuad({0, 960, 1080, 960}, {1, 1, 1, 1}, glyphs.get());
    });
    renderer->RenderFrame(test.scene());
    EXPECT_EQ(passes, 1);
    Bitmap frame = renderer->ReadFrame();
    EXPECT_GT(Pixel(frame, 10, 10).x, 0.95f);
    EXPECT_LT(Pixel(frame, 80, 10).x, 0.5f) << "right of the quad";
    EXPECT_GT(Pixel(frame, 10, 150).x, 0.95f) << "the texel of 255";
    EXPECT_LT(Pixel(frame, 80, 150).x, 0.5f) << "the texel of 0";
}

// The UI atlas's way: the blocks written since the last frame go to the device copy, the only
// one, which keeps what was there before.
TEST_P(GlRendererTest, ATextureKeptOnTheDeviceTakesEachFramesBlocksAndClears) {
    Eye();
    auto* sky = Object("Settings", {0, 0, 0})->AddComponent<RenderSettings>();
    sky->skyColorLow = sky->skyColorHigh = {0, 0, 0, 1};
    auto atlas = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA8, TexelCopy::DeviceOnly);
    atlas->filter = TextureFilter::Nearest;
    const std::vector<std::uint8_t> white(2 * 2 * 4, 255);
    atlas->SetRegion(0, 0, 2, 2, white.data());
    renderer->AddOverlayPass([&](OverlayContext& context, Scene&) {
        context.SetCanvasSize({90, 160});
        context.DrawQuad({0, 0, 90, 160}, {1, 1, 1, 1}, atlas.get());
    });
    auto frame = [&] {
        renderer->RenderFrame(test.scene());
        return renderer->ReadFrame();
    };
    Bitmap first = frame();
    EXPECT_GT(Pixel(first, 70, 20).x, 0.95f);
    EXPECT_FALSE(atlas->hasTexelsInMemory());

    const std::vector<std::uint8_t> red = {255, 0, 0, 255};
    atlas->ClearRegion(1, 0, 1, 2);
    atlas->SetRegion(0, 1, 1, 1, red.data());
    Bitmap second = frame();
    EXPECT_EQ(Pixel(second, 20, 20), glm::vec3(1, 0, 0)) << "the new block (the top row is v = 1)";
    EXPECT_EQ(Pixel(second, 20, 140), glm::vec3(1, 1, 1)) << "the block of the first frame stays";
    EXPECT_EQ(Pixel(second, 70, 20), glm::vec3(0, 0, 0)) << "cleared: transparent over the black sky";
    EXPECT_EQ(Pixel(second, 70, 140), glm::vec3(0, 0, 0)) << "cleared: transparent over the black sky";
}

TEST_P(GlRendererTest, ParticlesAreSoftCameraFacingDotsInTheirColour) {
    Eye();
    Object("Settings", {0, 0, 0})->AddComponent<RenderSettings>()->skyColorLow = {0, 0, 0, 1};
    GameObject* puff = Object("Puff", {0, 0, 4});
    auto* system = puff->AddComponent<ParticleSystem>();
    system->playOnAwake = false;
    system->emissionRate = 0;
    system->startSpeed = 0.0f;
    system->startSize = 1.5f;
    system->startLifetime = 10.0f;
    system->startColor = {1, 0, 0, 1};
    system->Emit(1);
    ASSERT_EQ(system->particleCount(), 1);

    renderer->RenderFrame(test.scene());
    Bitmap frame = renderer->ReadFrame();
    EXPECT_EQ(renderer->stats().drawCalls, 2) << "the sky and one batch of particles";
    glm::vec3 centre = Pixel(frame, 45, 80);
    EXPECT_GT(centre.x, 0.6f);
    EXPECT_LT(centre.y, 0.2f);
    // Soft towards its edge: a quarter of the size off the centre is fainter, but still red.
    glm::vec3 off = Pixel(frame, 45 + 8, 80);
    EXPECT_LT(off.x, centre.x);
    EXPECT_GT(off.x, off.z);
}

TEST_P(GlRendererTest, WaterIsDrawnOverWhatLiesUnderItAndRipplesWithTime) {
    // Looking straight down through a sheet of water onto a red floor.
    Camera* eye = Eye();
    eye->transform().SetPosition({0, 6, 0});
    eye->transform().SetEulerAngles({90, 0, 0});
    Object("Sun", {0, 0, 0})->transform().SetEulerAngles({60, 20, 0});
    test.scene().FindObjectByName("Sun")->AddComponent<Light>();
    auto* settings = Object("Settings", {0, 0, 0})->AddComponent<RenderSettings>();
    settings->fog = false;
    settings->heightFog = false;
    auto red = std::make_shared<Material>("Lit");
    red->SetColor({1, 0, 0, 1});
    auto water = std::make_shared<Material>("Water");
    water->SetColor({0.1f, 0.5f, 1.0f, 0.5f});
    water->blend = BlendMode::Alpha;
    // The water is nearer the camera and listed first: it must still be drawn after the floor.
    GameObject* sheet = Object("Water", {0, 0, 0});
    sheet->transform().SetLocalScale({8, 0.2f, 8});
    auto* surface = sheet->AddComponent<MeshRenderer>();
    surface->mesh = Primitives::Shared("box");
    surface->sharedMaterial = water;
    GameObject* floor = Object("Floor", {0, -2, 0});
    floor->transform().SetLocalScale({10, 1, 10});
    auto* ground = floor->AddComponent<MeshRenderer>();
    ground->mesh = Primitives::Shared("box");
    ground->sharedMaterial = red;

    renderer->RenderFrame(test.scene());
    Bitmap before = renderer->ReadFrame();
    glm::vec3 centre = Pixel(before, 45, 80);
    EXPECT_GT(centre.x, 0.2f) << "the floor shows through";
    EXPECT_GT(centre.z, 0.2f) << "tinted by the water";

    test.RunFor(0.7);
    renderer->RenderFrame(test.scene());
    Bitmap after = renderer->ReadFrame();
    int moved = 0;
    for (int y = 20; y < 140; ++y)
        for (int x = 10; x < 80; ++x)
            if (glm::length(Pixel(after, x, y) - Pixel(before, x, y)) > 0.02f) ++moved;
    EXPECT_GT(moved, 70 * 120 / 10) << "the ripples drift: a tenth of the surface looks different";
}

TEST_P(GlRendererTest, StillMeshesDrawnMergedLookAsTheyDidOneByOne) {
    Eye();
    Object("Sun", {0, 0, 0})->transform().SetEulerAngles({40, -30, 0});
    test.scene().FindObjectByName("Sun")->AddComponent<Light>();
    auto* settings = Object("Settings", {0, 0, 0})->AddComponent<RenderSettings>();
    settings->fog = true;
    settings->fogStartDistance = 2;
    settings->fogEndDistance = 30;
    auto paint = std::make_shared<Material>("Lit");
    paint->SetColor({0.8f, 0.4f, 0.2f, 1});
    for (int i = 0; i < 12; ++i) {
        // All in one stretch of the world: x and z inside one batching cell.
        GameObject* box =
            Object("Box", {static_cast<float>(i % 3) * 0.6f + 0.1f, static_cast<float>(i / 3) * 0.8f - 1.2f,
                           6.0f + 0.75f * static_cast<float>(i)});
        box->transform().SetEulerAngles({static_cast<float>(i) * 20.0f, static_cast<float>(i) * 35.0f, 0});
        box->transform().SetLocalScale({0.6f, 0.5f + 0.05f * static_cast<float>(i), 0.7f});
        auto* renderer = box->AddComponent<MeshRenderer>();
        renderer->mesh = Primitives::Shared(i % 2 ? "box" : "cylinder");
        renderer->sharedMaterial = paint;
        if (i >= 9) renderer->SetColor({0.1f, 0.2f, 0.6f, 1});
    }

    renderer->RenderFrame(test.scene());
    Bitmap alone = renderer->ReadFrame();
    int drawsAlone = renderer->stats().drawCalls;
    for (int i = 0; i < StaticBatches::kSettleFrames; ++i) renderer->RenderFrame(test.scene());
    Bitmap merged = renderer->ReadFrame();
    EXPECT_EQ(renderer->stats().meshes, 12);
    EXPECT_EQ(renderer->stats().drawCalls, 3) << "the shared material, the own colour and the sky";
    EXPECT_EQ(drawsAlone, 13);

    // Transforms applied ahead round differently from the device's, by a hair at most.
    ExpectAlmostTheSame(alone, merged);
    EXPECT_GT(CountDark(merged), 20) << "the boxes of their own colour are drawn";

    // A theme colour still reaches the merged draw.
    paint->SetColor({0.1f, 0.9f, 0.1f, 1});
    renderer->RenderFrame(test.scene());
    EXPECT_EQ(renderer->stats().drawCalls, 3);
    Bitmap themed = renderer->ReadFrame();
    int greener = 0;
    for (size_t i = 0; i < themed.pixels.size(); i += 4)
        if (themed.pixels[i + 1] > merged.pixels[i + 1] + 40) ++greener;
    EXPECT_GT(greener, 100);
}

// Many copies of one mesh: one instanced draw, each copy in its own place, turn, scale and
// colour, as they looked each drawn on its own; ones that move every frame are gathered too.
TEST_P(GlRendererTest, CopiesOfOneMeshDrawnAsInstancesLookAsTheyDidOneByOne) {
    Eye();
    Object("Sun", {0, 0, 0})->transform().SetEulerAngles({40, -30, 0});
    test.scene().FindObjectByName("Sun")->AddComponent<Light>();
    auto paint = std::make_shared<Material>("Lit");
    paint->SetColor({0.8f, 0.4f, 0.2f, 1});
    // Too many triangles to be merged with its neighbours.
    auto ball = std::make_shared<Mesh>(Primitives::Sphere(0.5f, 24, 16));
    auto box = Primitives::Shared("box");
    std::vector<MeshRenderer*> balls, boxes;
    for (int i = 0; i < 9; ++i) {
        GameObject* object =
            Object("Piece", {static_cast<float>(i % 3) * 1.1f - 1.1f, static_cast<float>(i / 3) * 1.3f - 1.3f,
                             7.0f + 0.4f * static_cast<float>(i)});
        object->transform().SetEulerAngles({static_cast<float>(i) * 20.0f, static_cast<float>(i) * 35.0f, 0});
        object->transform().SetLocalScale({0.6f + 0.05f * static_cast<float>(i), 0.9f, 0.5f});
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->mesh = i < 6 ? ball : box;
        renderer->sharedMaterial = paint;
        if (i % 3 == 1) renderer->SetColor({0.1f, 0.2f, 0.6f, 1});
        (i < 6 ? balls : boxes).push_back(renderer);
    }
    const auto nudge = [&](float by) {
        for (MeshRenderer* b : boxes) {
            glm::vec3 p = b->transform().position();
            b->transform().SetPosition({p.x, p.y + by, p.z});
        }
    };

    // Each its own mesh: one draw each.
    for (MeshRenderer* b : balls) b->mesh = std::make_shared<Mesh>(*ball);
    for (MeshRenderer* b : boxes) b->mesh = std::make_shared<Mesh>(*box);
    for (int i = 0; i < 2; ++i) {
        nudge(i == 0 ? 0.0f : 0.01f);
        renderer->RenderFrame(test.scene());
    }
    Bitmap alone = renderer->ReadFrame();
    EXPECT_EQ(renderer->stats().drawCalls, 10);

    for (MeshRenderer* b : balls) b->mesh = ball;
    for (MeshRenderer* b : boxes) b->mesh = box;
    nudge(-0.01f);
    renderer->RenderFrame(test.scene());
    nudge(0.01f);
    renderer->RenderFrame(test.scene());
    Bitmap instanced = renderer->ReadFrame();
    EXPECT_EQ(renderer->stats().drawCalls, 3) << "the balls, the moving boxes and the sky";
    EXPECT_EQ(renderer->stats().meshes, 9);

    ExpectAlmostTheSame(alone, instanced);
    EXPECT_GT(CountDark(instanced), 20) << "the copies of their own colour are drawn";
}

// Programs that only some levels draw with are linked when first needed: each builds too.
TEST_P(GlRendererTest, EveryProgramBuilds) {
    EXPECT_NO_THROW(renderer->LinkAllPrograms());
}

// A windowed frame nobody reads back goes straight into the window: the same picture as one
// drawn offscreen, also in the game view of a letterboxed window, where an overlay's clip rect
// follows the view. An offscreen frame after it (a screenshot) gets its target back.
TEST_P(GlRendererTest, AFrameDrawnIntoTheWindowIsTheOneDrawnOffscreen) {
    EXPECT_FALSE(renderer->intoWindowPossible()) << "a window without depth takes a copy";
    Open(true);
    if (!renderer) return;
    ASSERT_TRUE(renderer->intoWindowPossible());
    Eye();
    Object("Sun", {0, 0, 0})->AddComponent<Light>()->ambientColor = {0.2f, 0.2f, 0.2f, 1};
    auto* settings = Object("Settings", {0, 0, 0})->AddComponent<RenderSettings>();
    settings->skyColorLow = {1, 1, 0, 1};
    settings->skyColorHigh = {0, 0, 1, 1};
    auto* box = Object("Box", {0.3f, -1.2f, 5})->AddComponent<MeshRenderer>();
    box->mesh = Primitives::Shared("box");
    box->sharedMaterial = std::make_shared<Material>("Lit");
    box->sharedMaterial->SetColor({0, 0, 0, 1});
    box->transform().SetEulerAngles({20, 30, 0});
    renderer->AddOverlayPass([](OverlayContext& context, Scene&) {
        context.SetCanvasSize({100, 100});
        context.SetClipRect(glm::vec4(10, 20, 30, 40));
        context.DrawQuad({0, 0, 100, 100}, {1, 1, 1, 0.5f});
        context.SetClipRect(std::nullopt);
    });
    const glm::ivec2 drawable(90, 160);
    for (glm::ivec4 viewport : {glm::ivec4(0, 0, 90, 160), glm::ivec4(15, 30, 60, 100)}) {
        SCOPED_TRACE(::testing::Message() << "viewport at " << viewport.x << ", " << viewport.y);
        renderer->RenderIntoWindow(test.scene(), drawable, viewport);
        Bitmap inWindow = renderer->ReadFrame();
        renderer->RenderFrame(test.scene());
        Bitmap offscreen = renderer->ReadFrame();
        ASSERT_EQ(inWindow.width, viewport.z);
        ASSERT_EQ(offscreen.height, viewport.w);
        // The window's pixel format may round a channel the other way now and then.
        ExpectAlmostTheSame(inWindow, offscreen);
        glm::vec3 clipped = Pixel(inWindow, viewport.z / 4, viewport.w * 4 / 10);
        glm::vec3 beside = Pixel(inWindow, viewport.z * 3 / 4, viewport.w * 4 / 10);
        EXPECT_GT(clipped.z, beside.z + 0.3f) << "the overlay inside its clip rect, the sky beside it";
        EXPECT_GT(CountDark(inWindow), 0) << "the box";
    }
}

INSTANTIATE_TEST_SUITE_P(Dialects, GlRendererTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Es30" : "Desktop33";
                         });
