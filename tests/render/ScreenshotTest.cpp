#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/app/Options.h"
#include "platform/render/Bitmap.h"
#include "platform/render/ImageFile.h"
#include "tests/support/Commands.h"
#include "tests/support/TestEngine.h"

namespace {
using Result = CommandResult;

glm::vec3 Colour(const Bitmap& b, int x, int y) {
    return glm::vec3(b.At(x, y)) / 255.0f;
}

// A scene of its own, so that the picture does not change with the HUD or the levels: the
// camera looks level along +z from 2 m up, over the meadow, at a red box straight ahead.
const char* kScene = R"({"objects": [
  {"name": "Eye", "tag": "MainCamera", "position": [0, 2, 0],
   "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
  {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
  {"name": "Sky", "components": [{"type": "RenderSettings", "fields": {"skyMaterial": "Materials/Sky", "fog": false, "heightFog": false}}]},
  {"name": "Meadow", "position": [0, 0, 100], "scale": [40, 1, 40],
   "components": [{"type": "MeshRenderer", "fields": {"mesh": "plane", "material": "Materials/Terrain"}}]},
  {"name": "Box", "position": [0, 2, 8], "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "Materials/Brick",
                                                                   "overrideColor": true, "color": [1, 0, 0, 1]}}]}
]})";
}  // namespace

TEST(ScreenshotOptionsTest, EachAtBelongsToItsScreenshot) {
    Options o = Options::Parse({"--screenshot", "a.png", "--at", "2", "--at", "5", "--screenshot", "b.png",
                                "--screenshot", "c.png"});
    ASSERT_EQ(o.screenshots.size(), 3u);
    EXPECT_EQ(o.screenshots[0].file, "a.png");
    EXPECT_EQ(o.screenshots[0].at, 2.0);
    EXPECT_EQ(o.screenshots[1].at, 5.0) << "an --at before its --screenshot";
    EXPECT_EQ(o.screenshots[2].at, 0.0);
    Options sized = Options::Parse({"--size", "720x1280"});
    EXPECT_EQ(sized.width, 720);
    EXPECT_EQ(sized.height, 1280);

    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--at", "3"},
                                               {"--screenshot", "a.png", "--at", "-1"},
                                               {"--size", "720"},
                                               {"--size", "720x1280x3"},
                                               {"--size", "4x4"}})
        EXPECT_THROW(Options::Parse(bad), std::invalid_argument) << bad.back();
}

TEST(ScreenshotTest, TheGameDrawsSkyGroundAndMeshesUnderXvfb) {
    if (!HaveXvfb()) SKIP_OR_FAIL_IN_CI("xvfb-run is not installed (tools/install-deps.sh installs it)");
    SceneShot look = ShootSceneText(kScene, "render-look.png", "0.5");
    ASSERT_EQ(look.game.exitCode, 0) << look.game.output;
    EXPECT_NE(look.game.output.find("rendering with OpenGL 3.3"), std::string::npos) << look.game.output;

    const Bitmap& b = look.picture;
    ASSERT_EQ(b.width, 540);
    ASSERT_EQ(b.height, 960);
    // The sky: blue overhead, lighter towards the horizon (the Sky material's two colours).
    glm::vec3 top = Colour(b, 270, 5), nearHorizon = Colour(b, 60, 470);
    EXPECT_GT(top.z, top.x + 0.2f) << "blue at the top";
    EXPECT_GT(glm::length(nearHorizon), glm::length(top)) << "lighter low down";
    // The meadow below the horizon: green, lit.
    glm::vec3 ground = Colour(b, 270, 930);
    EXPECT_GT(ground.y, ground.x + 0.1f);
    EXPECT_GT(ground.y, ground.z + 0.1f);
    // The box straight ahead, red and shaded but not black.
    glm::vec3 box = Colour(b, 270, 480);
    EXPECT_GT(box.x, 0.4f);
    EXPECT_LT(box.y, 0.15f);
    EXPECT_LT(box.z, 0.15f);
}

TEST(ScreenshotTest, TheMainSceneIsOnScreen) {
    if (!HaveXvfb()) SKIP_OR_FAIL_IN_CI("xvfb-run is not installed (tools/install-deps.sh installs it)");
    TempFolder folder;
    std::filesystem::path shot = ShotFolder() / "render-main.png";
    std::filesystem::remove(shot);
    // At 4 s the opening cover has faded out.
    Result game = RunCommand("xvfb-run -a " + std::string(SIDELANE_GAME_BINARY) +
                             " --headless --seed 3 --scene Scenes/Main --data-dir " +
                             ShellQuote(folder / "data") + " --screenshot " + ShellQuote(shot) + " --at 4");
    ASSERT_EQ(game.exitCode, 0) << game.output;
    EXPECT_NE(game.output.find("stopped after 240 frames"), std::string::npos)
        << "a headless run ends with its last screenshot\n"
        << game.output;
    EXPECT_EQ(game.output.find("error: "), std::string::npos) << game.output;
    Bitmap b = ImageFile::ReadPng(shot);
    ASSERT_EQ(b.width, 540);
    ASSERT_EQ(b.height, 960);
    // The camera, the light and the sky make a picture: bright, with sky and ground in it,
    // whatever the HUD draws over it.
    int bright = 0, blueish = 0, greenish = 0;
    for (int y = 0; y < b.height; y += 8)
        for (int x = 0; x < b.width; x += 8) {
            glm::vec3 c = Colour(b, x, y);
            if (glm::length(c) > 0.5f) ++bright;
            if (c.z > c.x + 0.05f) ++blueish;
            if (c.y > c.x + 0.05f && c.y > c.z + 0.05f) ++greenish;
        }
    int samples = (b.width / 8) * (b.height / 8);
    EXPECT_GT(bright, samples / 2);
    EXPECT_GT(blueish, 0);
    EXPECT_GT(greenish, samples / 10);
}

TEST(ScreenshotTest, WithoutADisplayAScreenshotIsAClearErrorAndAPlainRunNeedsNone) {
    TempFolder folder;
    std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(SIDELANE_GAME_BINARY) +
                            " --data-dir " + ShellQuote(folder / "data");
    // Only the X11 driver allowed and no X server: nothing can draw the picture.
    Result shot = RunCommand("SDL_VIDEODRIVER=x11 " + noDisplay + " --headless --screenshot " +
                             ShellQuote(folder / "x.png") + " --at 0");
    EXPECT_EQ(shot.exitCode, 1) << shot.output;
    EXPECT_NE(shot.output.find("screenshots need a display"), std::string::npos) << shot.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "x.png"));

    Result plain = RunCommand(noDisplay + " --headless --seconds 0.5");
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_EQ(plain.output.find("rendering with"), std::string::npos) << "no GL in a plain headless run\n"
                                                                      << plain.output;

    // Asked for a window where there is no display, the game runs headless on the simulated
    // clock rather than in a window nobody sees.
    Result windowless = RunCommand(noDisplay + " --seconds 0.5");
    EXPECT_EQ(windowless.exitCode, 0) << windowless.output;
    EXPECT_NE(windowless.output.find("running headless"), std::string::npos) << windowless.output;
    EXPECT_NE(windowless.output.find("stopped after 30 frames"), std::string::npos) << windowless.output;
}

TEST(ScreenshotTest, TheGameOpensOnTheLogoAndThenShowsTheMainScene) {
    if (!HaveXvfb()) SKIP_OR_FAIL_IN_CI("xvfb-run is not installed (tools/install-deps.sh installs it)");
    TempFolder folder;
    std::filesystem::path covered = ShotFolder() / "logo-covered.png", logo = ShotFolder() / "logo.png",
                          main = ShotFolder() / "logo-then-main.png";
    Result game = RunCommand("xvfb-run -a " + std::string(SIDELANE_GAME_BINARY) +
                             " --headless --seed 3 --data-dir " + ShellQuote(folder / "data") +
                             " --screenshot " + ShellQuote(covered) + " --at 0.05" + " --screenshot " +
                             ShellQuote(logo) + " --at 2 --screenshot " + ShellQuote(main) + " --at 8");
    ASSERT_EQ(game.exitCode, 0) << game.output;
    EXPECT_EQ(game.output.find("error: "), std::string::npos) << game.output;
    // Gold of the mark and the name; then the main scene, whose own opening cover is gone by 8 s.
    auto count = [](const Bitmap& b, auto&& test) {
        int n = 0;
        for (int y = 0; y < b.height; y += 4)
            for (int x = 0; x < b.width; x += 4) n += test(Colour(b, x, y)) ? 1 : 0;
        return n;
    };
    auto gold = [](glm::vec3 c) { return c.x > 0.8f && c.y > 0.6f && c.z < 0.4f; };
    auto bright = [](glm::vec3 c) { return glm::length(c) > 0.5f; };
    Bitmap first = ImageFile::ReadPng(covered), shown = ImageFile::ReadPng(logo),
           after = ImageFile::ReadPng(main);
    int samples = (shown.width / 4) * (shown.height / 4);
    EXPECT_EQ(count(first, bright), 0) << "the cover hides the logo at the start";
    EXPECT_GT(count(shown, gold), samples / 50) << "the logo shows after the opening fade";
    EXPECT_LT(count(shown, bright), samples / 5) << "on a dark ground";
    EXPECT_GT(count(after, bright), samples / 2) << "the main scene follows";
}
