#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/Bitmap.h"
#include "platform/render/ImageFile.h"
#include "tests/support/Commands.h"
#include "tests/support/TestEngine.h"

// The HUD as the player sees it: the game runs headless under Xvfb through a scripted session,
// writes screenshots of its screens into the build folder (kept by CI) and the test samples known
// places of the HUD in them, away from the lettering so that font rendering does not matter.
namespace {
using Result = CommandResult;

// A screenshot read in the HUD's canvas units: 1080 across, y down from the top; the height
// follows the picture's shape.
class Screen {
public:
    explicit Screen(const std::filesystem::path& file) : bitmap_(ImageFile::ReadPng(file)) {}
    bool empty() const { return bitmap_.empty(); }
    float height() const {
        return static_cast<float>(bitmap_.height) * kWidth / static_cast<float>(bitmap_.width);
    }
    glm::vec3 At(float x, float y) const {
        float k = static_cast<float>(bitmap_.width) / kWidth;
        return glm::vec3(bitmap_.At(static_cast<int>(x * k), static_cast<int>(y * k))) / 255.0f;
    }
    glm::vec3 FromBottom(float x, float y) const { return At(x, height() - y); }

private:
    static constexpr float kWidth = 1080.0f;
    Bitmap bitmap_;
};

std::string Shown(glm::vec3 c) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", c.x, c.y, c.z);
    return text;
}

float Luminance(glm::vec3 c) {
    return 0.299f * c.x + 0.587f * c.y + 0.114f * c.z;
}

// The HUD's colours, loosely: a designer may retune them a little without breaking the test.
struct Look {
    const char* name;
    bool (*matches)(glm::vec3);
};
const Look kActionOrange{"the orange face of a main button",
                         [](glm::vec3 c) { return c.x > 0.85f && c.y > 0.4f && c.y < 0.7f && c.z < 0.3f; }};
const Look kLip{"the darker lip of a main button", [](glm::vec3 c) {
                    return c.x > 0.6f && c.x < 0.92f && c.y > 0.2f && c.y < 0.45f && c.z < 0.15f;
                }};
const Look kToolBlue{"the blue face of a tool button",
                     [](glm::vec3 c) { return c.z > 0.8f && c.x < 0.4f && c.z > c.y + 0.25f; }};
const Look kShadedToolBlue{"the shaded face of a tool button whose tool is not held", [](glm::vec3 c) {
                               return c.z > 0.5f && c.z < 0.8f && c.x < 0.3f && c.z > c.y + 0.2f;
                           }};
const Look kGold{"gold", [](glm::vec3 c) { return c.x > 0.85f && c.y > 0.7f && c.y < 0.92f && c.z < 0.35f; }};
const Look kDarkGold{"the darker gold of the ribbon's tails",
                     [](glm::vec3 c) { return c.x > 0.7f && c.y > 0.45f && c.y < 0.68f && c.z < 0.2f; }};
const Look kWhite{"white", [](glm::vec3 c) { return c.x > 0.85f && c.y > 0.85f && c.z > 0.85f; }};
// Plates are a little translucent: over the sandy track their blue is weaker than over the sky.
const Look kNavy{"a dark blue plate or track",
                 [](glm::vec3 c) { return Luminance(c) < 0.35f && c.z > c.x + 0.06f; }};
const Look kCard{"the blue card of the win panel",
                 [](glm::vec3 c) { return c.z > c.x + 0.2f && Luminance(c) < 0.4f; }};
const Look kDim{"the darkened scene behind a result", [](glm::vec3 c) { return Luminance(c) < 0.3f; }};
// The sky shows through: neither the opaque cover nor any HUD panel is over it. (The sky, because
// racers and track pieces may stand anywhere lower down.)
// The track and the sky behind the HUD: bright, and not a plate's colour.
const Look kSky{"the scene (track or sky), uncovered", [](glm::vec3 c) { return Luminance(c) > 0.5f; }};

::testing::AssertionResult Looks(const Look& look, glm::vec3 colour, const char* where) {
    if (look.matches(colour)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << where << " should be " << look.name << ", found " << Shown(colour);
}

// One headless run of the main scene with a script of taps and calls and the screenshots it takes.
struct Session {
    TempFolder folder;
    Result game;

    Session(const std::string& script, const std::vector<std::pair<std::string, double>>& shots) {
        folder.Write("script.txt", script);
        std::string command = "xvfb-run -a " + std::string(SIDELANE_GAME_BINARY) +
                              " --headless --seed 7 --scene Scenes/Main --data-dir " +
                              ShellQuote(folder / "data") + " --input " + ShellQuote(folder / "script.txt");
        for (const auto& [name, at] : shots) {
            std::filesystem::path file = ShotFolder() / name;
            std::filesystem::remove(file);
            command += " --screenshot " + ShellQuote(file) + " --at " + std::to_string(at);
        }
        game = RunCommand(command);
    }
};

void ExpectACleanRun(const Result& game) {
    ASSERT_EQ(game.exitCode, 0) << game.output;
    EXPECT_EQ(game.output.find("error: "), std::string::npos) << game.output;
    EXPECT_EQ(game.output.find("(used by Canvas/"), std::string::npos)
        << "a HUD sprite drawn as the placeholder\n"
        << game.output;
    EXPECT_EQ(game.output.find("Animator \"Canvas/"), std::string::npos)
        << "a HUD animation that cannot play\n"
        << game.output;
}

constexpr float kToolX[] = {148, 344, 540, 736, 932};  // centres of the five tool buttons
}  // namespace

TEST(ScreensTest, BeforeTheRaceARaceAndTheWinPanel) {
    if (!HaveXvfb()) SKIP_OR_FAIL_IN_CI("xvfb-run is not installed (tools/install-deps.sh installs it)");
    // The cover has faded by 3 s; the countdown runs 3.4 s from the tap; the win panel comes
    // 2.5 s after the win and its background has faded in 2.5 s after that.
    Session run("5 press StartButton\n9 call GameManager.WinGame\n",
                {{"hud-before-game.png", 4.5}, {"hud-race.png", 8.6}, {"hud-win.png", 14.3}});
    ExpectACleanRun(run.game);

    Screen before(ShotFolder() / "hud-before-game.png");
    ASSERT_FALSE(before.empty());
    float h = before.height();
    EXPECT_TRUE(Looks(kSky, before.At(540, 170), "the sky between the wallet and the settings"));
    EXPECT_TRUE(
        Looks(kActionOrange, before.FromBottom(240, 390), "the start button's face, left of its label"));
    EXPECT_TRUE(Looks(kLip, before.FromBottom(540, 297), "the start button's lip"));
    EXPECT_TRUE(Looks(kWhite, before.At(410, 600), "the second slot of the level cycle"));
    EXPECT_TRUE(Looks(kNavy, before.At(475, 600), "the level cycle's track between slots"));
    EXPECT_TRUE(Looks(kNavy, before.At(907, 104), "the settings button's plate"));
    EXPECT_TRUE(Looks(kSky, before.At(907, 274), "below the settings button while the drop-down is closed"));
    EXPECT_FALSE(kToolBlue.matches(before.FromBottom(kToolX[0] - 78, 178)))
        << "no tool buttons before the race";

    Screen race(ShotFolder() / "hud-race.png");
    ASSERT_FALSE(race.empty());
    EXPECT_TRUE(Looks(kWhite, race.At(540, 229), "the race bar's frame"));
    EXPECT_TRUE(Looks(kNavy, race.At(740, 250), "the race bar's empty track"));
    EXPECT_TRUE(Looks(kGold, race.At(170, 292), "the current level's badge"));
    EXPECT_TRUE(Looks(kWhite, race.At(910, 292), "the next level's badge"));
    EXPECT_TRUE(Looks(kNavy, race.At(907, 104), "the restart button's plate"));
    // The first level calls for the shoes and the axe: two buttons from the left, no third.
    // The shoes are held: their button is bright, the axe's shaded.
    EXPECT_TRUE(Looks(kToolBlue, race.FromBottom(kToolX[0] - 78, 178), "the held tool's button"));
    EXPECT_TRUE(Looks(kShadedToolBlue, race.FromBottom(kToolX[1] - 78, 178), "the other tool's button"));
    EXPECT_TRUE(Looks(kGold, race.FromBottom(kToolX[0] - 99, 178), "the ring round the held tool's button"));
    EXPECT_FALSE(kToolBlue.matches(race.FromBottom(kToolX[2] - 78, 178)))
        << "only the tools the track calls for";
    EXPECT_TRUE(Looks(kSky, race.At(540, 170), "the sky above the race bar"));
    EXPECT_FALSE(kActionOrange.matches(race.FromBottom(240, 390))) << "the start button is gone";

    Screen win(ShotFolder() / "hud-win.png");
    ASSERT_FALSE(win.empty());
    EXPECT_TRUE(Looks(kDim, win.At(100, 1200), "the faded-in win background"));
    EXPECT_TRUE(Looks(kGold, win.At(270, 0.305f * h), "the place banner's ribbon"));
    EXPECT_TRUE(Looks(kDarkGold, win.At(170, 0.305f * h + 54), "the banner's left tail"));
    EXPECT_TRUE(Looks(kCard, win.At(330, 1100), "the next-tool card"));
    EXPECT_TRUE(Looks(kNavy, win.At(720, 0.69f * h + 39), "the reward's pill"));
    EXPECT_TRUE(Looks(kActionOrange, win.At(260, 0.845f * h - 9), "the claim button, revealed last"));
    EXPECT_FALSE(kToolBlue.matches(win.FromBottom(kToolX[2] - 78, 178)))
        << "the tool buttons left with the race";
}

TEST(ScreensTest, SettingsDropDownOpenAndTheFailPanel) {
    if (!HaveXvfb()) SKIP_OR_FAIL_IN_CI("xvfb-run is not installed (tools/install-deps.sh installs it)");
    Session run("4.2 press SettingsButton\n6 press StartButton\n10 call GameManager.Fail\n",
                {{"hud-settings.png", 5.4}, {"hud-fail.png", 10.6}});
    ExpectACleanRun(run.game);

    // The three toggles under the gear: music, effects, haptics, evenly spaced.
    Screen settings(ShotFolder() / "hud-settings.png");
    ASSERT_FALSE(settings.empty());
    for (float y : {274.0f, 444.0f, 614.0f})
        EXPECT_TRUE(Looks(kNavy, settings.At(907, y), "a toggle's plate")) << "at y " << y;
    EXPECT_TRUE(Looks(kSky, settings.At(907, 740), "below the last toggle"));

    Screen fail(ShotFolder() / "hud-fail.png");
    ASSERT_FALSE(fail.empty());
    EXPECT_TRUE(Looks(kDim, fail.At(100, 1200), "the darkened scene behind the fail panel"));
    EXPECT_TRUE(Looks(kActionOrange, fail.FromBottom(260, 309), "the retry button's face"));
    EXPECT_FALSE(kToolBlue.matches(fail.FromBottom(kToolX[2] - 78, 178)))
        << "the tool buttons left with the race";
}
