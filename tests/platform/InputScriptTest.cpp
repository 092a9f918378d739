/*
 * Tests timed input scripts, first as text and then in a running engine. The parse tests check the
 * errors for bad lines and the fields read from good ones. The run tests feed a script to an
 * engine stepping at 60 frames a second and record clicks, key events and component calls with
 * their frame numbers, so timing is checked to the exact frame. Mistakes that show up only while
 * running go to the log, and later lines must still run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/InputScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectElement.h"
#include "platform/ui/RegisterUiTypes.h"

enum class ScriptGear { Slow, Fast, Turbo };

// A specialization has to stand in the namespace of its template, so this is kept out of the
// anonymous one below.
template <>
struct EnumNames<ScriptGear> {
    // The order must match the enumerators, because a name's position stands for its value: Fast
    // is 1, and a script argument of 2 means Turbo.
    static std::vector<std::string> Get() { return {"Slow", "Fast", "Turbo"}; }
};

namespace {

// Running for this long advances the engine by a single frame, enough for lines at time 0.
constexpr double kFrame = 1.0 / 60.0;

// Records every call the script makes, with the frame it came in.
class InputScriptProbe : public Component {
public:
    struct Call {
        long frame;
        int count;
        float speed;
        ScriptGear gear;
    };
    std::vector<Call> calls;
    void Configure(int count, float speed, ScriptGear gear) {
        calls.push_back({Time::frameCount(), count, speed, gear});
    }
    // Throws so that a test can check that an exception from a called method ends up in the log
    // under its script line.
    void Explode() { throw std::runtime_error("the racer list is empty"); }
};

// Text that parses without complaint yields a marker that matches none of the expected errors, so
// the caller's comparison fails and prints it.
std::string ParseError(const std::string& text) {
    try {
        InputScript::ParseText(text, "run.txt");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(InputScriptParseTest, BadLinesNameTheFileAndLine) {
    struct Case {
        std::string text, error;
    };
    const Case cases[] = {
        {"1 jump Start", "run.txt:1: unknown verb \"jump\""},
        {"soon press Start", "run.txt:1: bad time \"soon\""},
        {"1s press Start", "run.txt:1: bad time \"1s\""},
        {"-1 press Start", "run.txt:1: bad time \"-1\""},
        {"nan key space", "run.txt:1: bad time \"nan\""},
        {"1.5", "run.txt:1: missing verb"},
        {"# intro\n\n1 press", "run.txt:3: press: missing the name"},
        {"1 key", "run.txt:1: key: missing the key name"},
        {"1 press Start Button",
         "run.txt:1: press: expected only the name of the button's object, found 2 words"},
        {"1 call", "run.txt:1: call: missing <Component>.<Method>"},
        {"1 call GameManager", "run.txt:1: call: expected <Component>.<Method>, found \"GameManager\""},
        {"1 call .WinGame", "run.txt:1: call: expected <Component>.<Method>"},
        {"1 call GameManager.", "run.txt:1: call: expected <Component>.<Method>"},
        {"1 press \"Start", "run.txt:1: a double quote is not closed"},
        {"1 key space\n2 key 1\n# later\n1.5 key 2", "run.txt:4: time 1.5 is before 2, the time of line 2"},
    };
    for (const Case& c : cases) {
        std::string error = ParseError(c.text);
        // Only the start of the message is compared, so a row may leave out the tail of a longer
        // message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n  gave: " << error;
    }
}

TEST(InputScriptParseTest, ReadsAFileWithCommentsQuotesAndWindowsLineEnds) {
    // The process id and a random number keep test runs at the same time from sharing a file.
    auto file =
        std::filesystem::temp_directory_path() / ("sidelane-input-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(std::random_device{}()) + ".txt");
    // Binary mode keeps the carriage returns as written. The stream is a temporary, so it is
    // flushed and closed at the end of this statement, before Parse opens the file.
    std::ofstream(file, std::ios::binary)
        << "# menu\r\n"
           "\r\n"
           "  0.5 press \"Start Button\"\r\n"
           "0.5 key escape\r\n"
           "2 call GameManager.SetLabel \"two words\" \"say \\\"hi\\\"\" \"\" 3\r\n"
           "2\tkey\t1";
    InputScript script = InputScript::Parse(file);
    // Removed before the checks, so a failing ASSERT leaves no file behind. The last part of the
    // test also needs it gone.
    std::filesystem::remove(file);

    // Six lines are written, but the comment and the blank one yield no entry. The first entry
    // still keeps its number in the file, 3.
    ASSERT_EQ(script.lines().size(), 4u);
    const auto& press = script.lines()[0];
    EXPECT_EQ(press.number, 3);
    EXPECT_EQ(press.verb, InputScript::Verb::Press);
    EXPECT_EQ(press.target, "Start Button");
    // The kept text loses the indent and the carriage return but still has its quotes, while the
    // target above has lost them.
    EXPECT_EQ(press.text, "0.5 press \"Start Button\"");
    const auto& call = script.lines()[2];
    EXPECT_EQ(call.verb, InputScript::Verb::Call);
    EXPECT_EQ(call.time, 2.0);
    EXPECT_EQ(call.target, "GameManager.SetLabel");
    // Escaped quotes become plain ones, an empty pair of quotes still counts as an argument, and 3
    // stays text until a method needs a number.
    EXPECT_EQ(call.args, (std::vector<std::string>{"two words", "say \"hi\"", "", "3"}));
    // This line is split by tabs and has no line end after it.
    EXPECT_EQ(script.lines()[3].target, "1");
    EXPECT_FALSE(script.finished());

    try {
        InputScript::Parse(file);
        ADD_FAILURE() << "a missing file must not parse";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(file.string() + ": cannot open"), std::string::npos) << e.what();
    }
}

// Input is static state shared by the whole process, so the fixture resets it both before and
// after each test. Types are registered up front because a call line finds its component and
// method by registered name.
class InputScriptRunTest : public ::testing::Test {
protected:
    InputScriptRunTest() {
        Input::Reset();
        RegisterUiTypes();
        TypeRegistry::Get()
            .Register<InputScriptProbe>("InputScriptProbe")
            .Method("Configure", &InputScriptProbe::Configure)
            .Method("Explode", &InputScriptProbe::Explode);
    }
    ~InputScriptRunTest() override { Input::Reset(); }

    // The listener holds its own copy of the name, since the reference may be gone by the time of
    // the click. A click in frame 30 on Start is recorded as Start@30.
    Button* AddButton(const std::string& name, GameObject* parent = nullptr) {
        GameObject* object = engine_.scene().CreateObject(name, parent);
        object->AddComponent<RectElement>();
        auto* button = object->AddComponent<Button>();
        button->onClick.AddListener(
            [this, name] { clicks_.push_back(name + "@" + std::to_string(Time::frameCount())); });
        return button;
    }
    void Run(const std::string& text, double seconds) {
        // The script is kept in a member because the handler outlives this call: a test can run
        // the engine further and the remaining lines still fire.
        script_ = InputScript::ParseText(text, "run.txt");
        engine_.SetInputHandler([this] {
            // The order matters: BeginFrame starts a new input frame, then the script adds its
            // input, and only then are the keys read, so a key is seen in the frame its line runs.
            Input::BeginFrame();
            script_.Update(engine_.clock().unscaledTime);
            if (Input::GetKeyDown("space"))
                keyEvents_.push_back("down@" + std::to_string(Time::frameCount()));
            if (Input::GetKey("space")) keyEvents_.push_back("held@" + std::to_string(Time::frameCount()));
            if (Input::GetKeyUp("space")) keyEvents_.push_back("up@" + std::to_string(Time::frameCount()));
        });
        engine_.RunFor(seconds, 60);
    }

    Engine engine_;
    LogCapture log_;
    InputScript script_;
    std::vector<std::string> clicks_;
    std::vector<std::string> keyEvents_;
};

TEST_F(InputScriptRunTest, RunsEachLineInTheFrameItsTimeIsReached) {
    AddButton("Start");
    auto* target = engine_.scene().CreateObject("Game")->AddComponent<InputScriptProbe>();
    Run("# start the race, then steer\n"
        "0.5 press Start\n"
        "1 key space\n"
        "1 call InputScriptProbe.Configure 3 2.5 Fast\n"
        "2 call InputScriptProbe.Configure -1 0.5 2\n",
        1.5);

    // Frame n ends at n/60 s: a line at 0.5 s runs in frame 30, one at 1 s in frame 60.
    EXPECT_EQ(clicks_, (std::vector<std::string>{"Start@30"}));
    // A key line holds the key for one frame: it goes down and counts as held in frame 60, and is
    // released in frame 61.
    EXPECT_EQ(keyEvents_, (std::vector<std::string>{"down@60", "held@60", "up@61"}));
    ASSERT_EQ(target->calls.size(), 1u);
    EXPECT_EQ(target->calls[0].frame, 60);
    EXPECT_EQ(target->calls[0].count, 3);
    EXPECT_FLOAT_EQ(target->calls[0].speed, 2.5f);
    EXPECT_EQ(target->calls[0].gear, ScriptGear::Fast);
    // The line at 2 s is still waiting, because the run stopped at 1.5 s, which is frame 90.
    EXPECT_FALSE(script_.finished());

    // The clock carries on from frame 90, so 30 more frames reach frame 120, where the line at 2 s
    // is due.
    engine_.RunFor(0.5, 60);
    ASSERT_EQ(target->calls.size(), 2u);
    EXPECT_EQ(target->calls[1].frame, 120);
    EXPECT_EQ(target->calls[1].count, -1);
    EXPECT_EQ(target->calls[1].gear, ScriptGear::Turbo) << "an enumeration by number";
    EXPECT_TRUE(script_.finished());

    EXPECT_TRUE(log_.Contains("info: input: 0.5 press Start"));
    EXPECT_TRUE(log_.Contains("info: input: 1 key space"));
    EXPECT_TRUE(log_.Contains("info: input: 2 call InputScriptProbe.Configure -1 0.5 2"));
    EXPECT_EQ(log_.Count("error:"), 0);
}

TEST_F(InputScriptRunTest, PressFindsTheFirstActiveButtonOfThatName) {
    // The hidden button and the plain label are both created before the usable Retry, so a search
    // that took the first match by name alone would stop at the wrong object. The button itself is
    // active; only its parent is switched off.
    GameObject* hidden = engine_.scene().CreateObject("HiddenMenu");
    AddButton("Retry", hidden);
    hidden->SetActive(false);
    engine_.scene().CreateObject("Retry");  // a label of the same name, no button
    Button* second = AddButton("Retry");
    Button* locked = AddButton("Upgrade");
    locked->interactable = false;

    Run("0 press Retry\n"
        "0 press Upgrade\n",
        kFrame);

    // Lines at time 0 run in frame 1. Upgrade is missing here because a locked button takes no
    // click and gives a warning instead of an error.
    EXPECT_EQ(clicks_, (std::vector<std::string>{"Retry@1"}));
    // A scripted press must not leave a button held down.
    EXPECT_EQ(UiEvents::pressedButton(), nullptr);
    EXPECT_TRUE(second->IsInteractable());
    EXPECT_EQ(log_.Count("warning: press Upgrade: the button is not interactable"), 1);
    EXPECT_EQ(log_.Count("error:"), 0);
}

TEST_F(InputScriptRunTest, ErrorsAreLoggedWithTheLineAndTheScriptGoesOn) {
    AddButton("Start");
    engine_.scene().CreateObject("Title");
    // Created before the enabled probe, so the calls have to look past it to reach the right one.
    auto* disabled = engine_.scene().CreateObject("Old")->AddComponent<InputScriptProbe>();
    disabled->SetEnabled(false);
    auto* target = engine_.scene().CreateObject("Game")->AddComponent<InputScriptProbe>();

    // All ten lines fall due in the same frame. The first eight each fail in a different way, and
    // the last two must still work, which shows that an error, even one thrown by the called
    // method, does not stop the script.
    Run("0 press Missing\n"
        "0 press Title\n"
        "0 call NoSuchType.Run\n"
        "0 call InputScriptProbe.Fly\n"
        "0 call InputScriptProbe.Configure 1 2\n"
        "0 call InputScriptProbe.Configure many 2 Fast\n"
        "0 call InputScriptProbe.Configure 1 2 Reverse\n"
        "0 call InputScriptProbe.Explode\n"
        "0 call InputScriptProbe.Configure 7 1 Slow\n"
        "0 press Start\n",
        kFrame);

    const char* errors[] = {
        "error: run.txt:1: press Missing: no active object named \"Missing\"",
        "error: run.txt:2: press Title: \"Title\" has no Button",
        "error: run.txt:3: call NoSuchType.Run: unknown component type \"NoSuchType\"",
        "error: run.txt:4: call InputScriptProbe.Fly: InputScriptProbe has no callable method \"Fly\"",
        "error: run.txt:5: call InputScriptProbe.Configure: Configure takes 3 argument(s), 2 given",
        "error: run.txt:6: call InputScriptProbe.Configure: argument 1: \"many\" is not a number",
        "error: run.txt:7: call InputScriptProbe.Configure: argument 3:",
        "error: run.txt:8: call InputScriptProbe.Explode: the racer list is empty",
    };
    // Each message must appear exactly once, and the total of 8 below rules out further errors
    // that the table does not list.
    for (const char* error : errors) EXPECT_EQ(log_.Count(error), 1) << error;
    EXPECT_EQ(log_.Count("error:"), 8);

    EXPECT_TRUE(disabled->calls.empty()) << "a disabled component is passed over";
    ASSERT_EQ(target->calls.size(), 1u);
    EXPECT_EQ(target->calls[0].count, 7);
    EXPECT_EQ(clicks_, (std::vector<std::string>{"Start@1"}));
    EXPECT_TRUE(script_.finished());
}

}  // namespace
