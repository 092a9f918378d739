/*
 * Checks the statistics address, the scripted pause lines and a complete headless run of the game.
 * The first tests work inside the test process: they hand small texts to the parsers, or step a
 * TestEngine whose components record what reaches them. The last test starts the game and the
 * author tool as separate commands that talk to a local HTTP server and share one temporary data
 * folder. Its steps build on each other: the game writes the files, the test reads them, the
 * author tool lists them, and only then is one of them overwritten with a damaged version.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/app/AppPause.h"
#include "platform/app/InputScript.h"
#include "platform/app/Options.h"
#include "platform/net/StatsServer.h"
#include "platform/resources/Resources.h"
#include "tests/support/Commands.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestEngine.h"

namespace {
// A file that cannot be opened reads as an empty text, so a missing file shows up as a failed
// search in the caller and not as an exception here.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AnalyticsRunTest, TheBuildsStatsAddressIsReadFromTheBuildListAndChecked) {
    struct Case {
        const char* json;
        std::string address;  // empty: none
        const char* error;    // null: no error
    };
    // The third row shows the trailing slash being cut from an accepted address. The last two rows
    // tell a text with the wrong scheme apart from a value that is not a text.
    const Case cases[] = {
        {R"({"scenes": []})", "", nullptr},
        {R"({"scenes": [], "statsUrl": ""})", "", nullptr},
        {R"({"scenes": [], "statsUrl": "https://stats.example.org:8443/"})", "https://stats.example.org:8443",
         nullptr},
        {R"({"scenes": [], "statsUrl": "ftp://stats"})", "",
         "Build.json: statsUrl: \"ftp://stats\" is not an http"},
        {R"({"scenes": [], "statsUrl": 80})", "", "Build.json: statsUrl: expected an address as text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        TempFolder resources;
        resources.Write("Scenes/Build.json", c.json);
        ResourceRoot root(resources.path());
        // Each case uses the same resource name, so a list cached from the previous case's folder
        // could answer for this one.
        Resources::ClearCache();
        try {
            EXPECT_EQ(StatsServer::BuildAddress(), c.address);
            // Reached only if nothing was thrown, so a case that expects an error fails here.
            EXPECT_FALSE(c.error);
        } catch (const std::runtime_error& e) {
            // Stops the test when an error was not expected, before the null pointer could be
            // passed to find below.
            ASSERT_TRUE(c.error) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // Keeps a list read from a temporary folder from being seen by later tests.
    Resources::ClearCache();
}

TEST(AnalyticsRunTest, TheStatsAddressMustBeHttpOrHttps) {
    // Only the trailing slash is dropped. The next case shows that an upper-case scheme is
    // accepted and that it and the path are kept as typed.
    EXPECT_EQ(Options::Parse({"--stats-url", "http://127.0.0.1:8080/"}).statsUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(Options::Parse({"--stats-url", "HTTPS://stats.example.org/base"}).statsUrl,
              "HTTPS://stats.example.org/base");
    EXPECT_FALSE(Options::Parse({}).statsUrl);
    for (const char* bad : {"ftp://host", "file:///etc/passwd", "host:80", "http://", "http:///x",
                            "http://a b", "http://host/?q=1", ""}) {
        try {
            Options::Parse({"--stats-url", bad});
            ADD_FAILURE() << "accepted \"" << bad << "\"";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("--stats-url"), std::string::npos) << e.what();
        }
    }
}

// Keeps the argument of each call in order, so one comparison checks both how often the callback
// came and in which order.
struct PauseRecorder : Component {
    std::vector<bool> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

TEST(AnalyticsRunTest, ScriptPauseLinesReachEveryActiveComponentOncePerChange) {
    EXPECT_THROW(InputScript::ParseText("1 pause now\n", "test.input"), std::runtime_error);
    TestEngine t;
    // The pause state is shared by the whole process. Left paused by an earlier test, it would
    // make the first pause line no change at all.
    AppPause::Reset();
    PauseRecorder* recorder = t.scene().CreateObject("A")->AddComponent<PauseRecorder>();
    PauseRecorder* inactive = t.scene().CreateObject("B")->AddComponent<PauseRecorder>();
    inactive->gameObject()->SetActive(false);
    // The second line of each pair asks for the state that already holds, so four lines give two
    // calls: true at 0.5 and false at 1.
    InputScript script = InputScript::ParseText("0.5 pause\n0.5 pause\n1 resume\n1.5 resume\n", "test.input");
    t.engine().SetInputHandler([&] { script.Update(t.scene(), t.engine().clock().unscaledTime); });
    t.RunFor(2.0);
    EXPECT_EQ(recorder->calls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(inactive->calls.empty());
    EXPECT_EQ(t.log().Count("info: app paused"), 1);
    EXPECT_FALSE(AppPause::paused());
}

// The game, headless: the first run gets an ID and posts the session start, the SDK recorders
// fill their files, leaving through the script schedules the main scene's notifications, and
// the author tool lists them.
TEST(AnalyticsRunTest, AHeadlessRunReachesTheServerAndLeavesItsNotificationsForTheAuthorTool) {
    // The ID 3 handed out here comes back as user_id=3 in the body of the session post checked
    // below.
    LocalHttpServer server([](const LocalHttpServer::Request& request) {
        return std::optional<LocalHttpServer::Answer>(request.method == "GET"
                                                          ? LocalHttpServer::Answer{200, R"({"user_id": 3})"}
                                                          : LocalHttpServer::Answer{200, "ok"});
    });
    TempFolder folder;
    folder.Write("pause.input", "1 pause\n1.5 resume\n");
    // The command is one shell text, so the paths are quoted. The pause at 1 s and the resume at
    // 1.5 s both fall inside the 2 seconds of the run.
    const std::string game =
        std::string(SIDELANE_GAME_BINARY) + " --headless --scene Scenes/Main --seconds 2 --data-dir " +
        ShellQuote(folder / "data") + " --input " + ShellQuote(folder / "pause.input") + " --stats-url " +
        server.baseUrl() + " --log-file " + ShellQuote(folder / "game.log");
    CommandResult run = RunCommand(game);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string log = ReadText(folder / "game.log");
    EXPECT_NE(log.find("info: app paused"), std::string::npos);
    EXPECT_EQ(log.find("error: "), std::string::npos) << log;
    // One request asks for the ID and one posts the session start. The assertion also guards the
    // index used next.
    ASSERT_EQ(server.requestCount(), 2u) << log;
    // The first 55 characters end inside the name of the offset field, so the comparison does not
    // depend on the time zone of the machine.
    EXPECT_EQ(server.requests()[1].body.substr(0, 55),
              "event_name=SESSION_START&user_id=3&level_index=1&utc_of");
    EXPECT_NE(ReadText(folder / "data" / "social-sdk.jsonl").find("activateApp"), std::string::npos);
    EXPECT_NE(ReadText(folder / "data" / "analytics-sdk.jsonl").find("initialize"), std::string::npos);

    const nlohmann::json record = nlohmann::json::parse(ReadText(folder / "data" / "notifications.json"));
    EXPECT_EQ(record["channels"].size(), 3u);
    // Only a lower bound, because a reward for the current day is left out once its time of day
    // has passed.
    EXPECT_GE(record["pending"].size(), 3u) << "an after-close reminder, the event and the reward days";

    CommandResult listing = RunCommand(std::string(SIDELANE_AUTHOR_BINARY) + " notifications --data-dir " +
                                       ShellQuote(folder / "data"));
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    EXPECT_NE(listing.output.find("reminder_channel1"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("icons icon_0 icon_1"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("2027-01-01T10:00:00  game_channel0"), std::string::npos) << listing.output;

    // Replaces the record the game left, so this must stay behind the checks that read it. A
    // number where a list belongs has to give a failing exit code and a message that names the
    // field.
    folder.Write("data/notifications.json", "{\"pending\": 5}");
    CommandResult broken = RunCommand(std::string(SIDELANE_AUTHOR_BINARY) + " notifications --data-dir " +
                                      ShellQuote(folder / "data"));
    EXPECT_NE(broken.exitCode, 0);
    EXPECT_NE(broken.output.find("notifications.json: pending is not a list"), std::string::npos)
        << broken.output;
}
}  // namespace
