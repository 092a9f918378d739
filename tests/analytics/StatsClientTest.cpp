/*
 * Runs the analytics code against a local HTTP server and checks what is posted, stored, logged
 * and written by the two SDK recorders. A run without a stored ID first asks the server for one,
 * stores it, counts the session and then posts the session start; later events go to the server
 * and both recorders. Requests finish while frames go by, so the tests step frames until a log
 * line, a setting or a request shows that the step is done, and only then compare. The remaining
 * tests cover the parts below this: form escaping, the device ID and the survival of a request
 * across a scene load.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "analytics/VeskAnalytics.h"
#include "platform/device/Device.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpForm.h"
#include "tests/support/AnalyticsTestRun.h"

namespace {
using Answer = LocalHttpServer::Answer;
using Request = LocalHttpServer::Request;

const std::string kIdPath = "/vesk-analytic/api/v1/get-user-id?device-id=";
const std::string kEventPath = "/vesk-analytic/api/v1/game-statistic";

// Answers the user-ID request with `idAnswer` and every event post with "ok".
LocalHttpServer::Handler Server(Answer idAnswer) {
    // The answer is captured by copy, because the handler is called long after this function has
    // returned.
    return [idAnswer](const Request& request) -> std::optional<Answer> {
        if (request.method == "GET") return idAnswer;
        return Answer{200, "ok"};
    };
}

// Returns a copy in the server's order, so the result stays the same while further requests
// arrive.
std::vector<Request> Posts(const LocalHttpServer& server) {
    std::vector<Request> posts;
    for (const Request& request : server.requests())
        if (request.method == "POST") posts.push_back(request);
    return posts;
}

// Spells out the whole expected body, so a changed field order fails too. The event name is
// inserted unescaped and must not contain reserved characters.
std::string Form(const std::string& event, int userId, int levelIndex) {
    // The test clock's zone is +5:30: the hours cut toward zero are 5.
    return "event_name=" + event + "&user_id=" + std::to_string(userId) +
           "&level_index=" + std::to_string(levelIndex) + "&utc_offset=5&game_version=0.1.0&game_id=sidelane";
}

TEST(StatsClientTest, FirstRunAsksForAnIdThenPostsTheSessionStartAndTheNextRunPostsTwoWithoutAsking) {
    LocalHttpServer server(Server({200, R"({"user_id": 42, "other": "ignored"})"}));
    AnalyticsTestRun run(server.baseUrl());
    run.StartApp();
    // The ID answer and the session post each log this line, so two of them mean that both
    // requests are over.
    run.FramesUntil([&] { return run.t().log().Count("Form upload complete!") == 2; });

    const std::vector<Request> first = server.requests();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].method, "GET");
    EXPECT_EQ(first[0].target, kIdPath + Device::UniqueIdentifier());
    EXPECT_EQ(first[1].target, kEventPath);
    EXPECT_EQ(first[1].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(first[1].body, Form("SESSION_START", 42, 1));
    // The default of −1 tells a missing key apart from a stored ID.
    EXPECT_EQ(run.t().settings().GetInt("UserID", -1), 42);
    EXPECT_EQ(run.t().settings().GetInt("SessionCount"), 1);
    EXPECT_EQ(run.t().log().Count("info: Form upload complete! output : "), 2);
    EXPECT_TRUE(run.t().log().Contains(
        R"(info: Form upload complete! output : {"user_id": 42, "other": "ignored"})"));

    // The second start finds the ID and the session count that the first one stored.
    run.QuitApp();
    run.StartApp();
    run.FramesUntil([&] { return Posts(server).size() == 2; });
    const std::vector<Request> posts = Posts(server);
    // One ID request and two posts make three.
    ASSERT_EQ(server.requestCount(), 3u) << "a stored ID is never asked for again";
    // For a session start the level index carries the session count, so the second run sends 2.
    EXPECT_EQ(posts[1].body, Form("SESSION_START", 42, 2));
    EXPECT_EQ(run.t().settings().GetInt("SessionCount"), 2);
}

// Answers that give no ID: each is one error line, nothing stored, no session start.
TEST(StatsClientTest, AnAnswerWithoutAUsableIdStoresNothingAndCountsNoSession) {
    struct Case {
        const char* what;
        Answer answer;
        const char* error;
    };
    // The first answer holds a valid ID, yet the status 500 decides. The text "7" is refused and
    // not converted, and the last body is 10 bytes longer than the client accepts.
    const Case cases[] = {
        {"HTTP error", {500, R"({"user_id": 9})"}, "HTTP error 500"},
        {"not JSON", {200, "<html>busy</html>"}, "the user-ID answer is not JSON"},
        {"not an object", {200, "[1, 2]"}, "not a JSON object"},
        {"user_id as text", {200, R"({"user_id": "7"})"}, "user_id is not a whole number"},
        {"over 1 MB", {200, std::string(HttpClient::kMaxBody + 10, ' ')}, "was not read further"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalHttpServer server(Server(c.answer));
        AnalyticsTestRun run(server.baseUrl());
        run.StartApp();
        run.FramesUntil([&] { return run.t().log().Count("error: ") > 0; });
        // Gives a second error line or a late post the chance to appear before the counts are
        // checked.
        run.t().Frames(3);
        EXPECT_EQ(run.t().log().Count("error: "), 1);
        EXPECT_TRUE(run.t().log().Contains(c.error)) << run.t().log().lines().back();
        EXPECT_FALSE(run.t().settings().HasKey("UserID"));
        EXPECT_FALSE(run.t().settings().HasKey("SessionCount"));
        // −1 is the value for having no ID. Zero would not do, since the next test shows it being
        // stored and posted as an ID.
        EXPECT_EQ(VeskAnalytics::userId, -1);
        EXPECT_EQ(server.requestCount(), 1u);
    }
}

// A missing field is treated differently from one of the wrong type: it gives ID 0, and the
// session start goes out with it.
TEST(StatsClientTest, AnAnswerWithoutUserIdStoresZeroAndPostsWithIt) {
    LocalHttpServer server(Server({200, "{}"}));
    AnalyticsTestRun run(server.baseUrl());
    run.StartApp();
    run.FramesUntil([&] { return Posts(server).size() == 1; });
    EXPECT_EQ(run.t().settings().GetInt("UserID", -1), 0);
    ASSERT_EQ(Posts(server).size(), 1u);
    EXPECT_EQ(Posts(server)[0].body, Form("SESSION_START", 0, 1));
}

TEST(StatsClientTest, ALongAnswerIsLoggedCutToOneKilobyte) {
    // The text is 23 + 5000 + 2 = 5025 bytes long, so the log line holds the first 1024 bytes and
    // ends in "... (5025 bytes)". Only the log is cut: the ID is still read from the complete
    // answer.
    const std::string id = R"({"user_id": 5, "pad": ")" + std::string(5000, 'x') + "\"}";
    LocalHttpServer server(Server({200, id}));
    AnalyticsTestRun run(server.baseUrl());
    run.StartApp();
    run.FramesUntil([&] { return run.t().settings().HasKey("UserID"); });
    EXPECT_EQ(run.t().settings().GetInt("UserID"), 5);
    const std::string expected = "info: Form upload complete! output : " + id.substr(0, 1024) + "... (" +
                                 std::to_string(id.size()) + " bytes)";
    EXPECT_TRUE(run.t().log().Contains(expected));
}

TEST(StatsClientTest, TheThirdLevelCarriesThreeToAllThreeReceivers) {
    LocalHttpServer server(Server({200, "{}"}));
    AnalyticsTestRun run(server.baseUrl());
    // With an ID already stored there is no ID request, and the session start is the first thing
    // sent.
    run.t().settings().SetInt("UserID", 7);
    AnalyticsManager& analytics = run.StartApp();
    // Waiting here makes the session start the first post for certain, so only the two level posts
    // can change places.
    run.FramesUntil([&] { return Posts(server).size() == 1; });

    analytics.WinEvent(3);  // the count went from 2 to 3 before the win
    // The two calls count differently. A win gets the number already raised and sends it as it is,
    // while a loss gets a level counted from zero and adds one, so 3 and 2 both arrive as level 3.
    analytics.LoseEvent(2);
    run.FramesUntil([&] { return Posts(server).size() == 3; });

    EXPECT_TRUE(run.t().log().Contains("info: Win : 3"));
    EXPECT_TRUE(run.t().log().Contains("info: Lose : 3"));
    const std::vector<Request> posts = Posts(server);
    ASSERT_EQ(posts.size(), 3u);
    // Both posts are in flight at once: they may reach the server in either order.
    std::multiset<std::string> levelPosts = {posts[1].body, posts[2].body};
    EXPECT_EQ(levelPosts, (std::multiset<std::string>{Form("WIN", 7, 3), Form("LOSE", 7, 3)}));

    const std::vector<nlohmann::json> social = run.Lines("social-sdk.jsonl");
    // Two lines come from starting the app and one from each level event. The recorders write the
    // level as a text, not as a number.
    ASSERT_EQ(social.size(), 4u);
    EXPECT_EQ(social[0]["call"], "init");
    EXPECT_EQ(social[1]["call"], "activateApp");
    EXPECT_EQ(
        social[2],
        nlohmann::json::parse(
            R"({"call": "logAppEvent", "name": "Win", "parameters": {"Level": "3"}, "valueToSum": null})"));
    EXPECT_EQ(social[3]["name"], "Lose");
    EXPECT_EQ(social[3]["parameters"]["Level"], "3");

    const std::vector<nlohmann::json> sdk = run.Lines("analytics-sdk.jsonl");
    ASSERT_EQ(sdk.size(), 3u);
    EXPECT_EQ(sdk[0]["call"], "initialize");
    EXPECT_EQ(sdk[1], nlohmann::json::parse(R"({"call": "progressionEvent", "status": "complete",
                                                 "progression01": "main", "progression02": "3"})"));
    EXPECT_EQ(sdk[2]["status"], "fail");
    EXPECT_EQ(sdk[2]["progression02"], "3");
}

TEST(StatsClientTest, WithoutAnIdTheSdksStillGetTheStartAndNothingIsPosted) {
    // A port nobody listens on: the ID request is refused.
    std::string refused;
    {
        // The server lives only long enough to be given a port. The end of the block shuts it
        // down, which leaves an address that refuses connections.
        LocalHttpServer gone(Server({200, "{}"}));
        refused = gone.baseUrl();
    }
    AnalyticsTestRun run(refused);
    AnalyticsManager& analytics = run.StartApp();
    run.FramesUntil([&] { return run.t().log().Count("error: ") > 0; });
    EXPECT_EQ(run.t().log().Count("error: "), 1);

    // A start also counts from zero, so level 0 is reported as 1.
    analytics.StartEvent(0);
    run.t().Frames(3);
    EXPECT_TRUE(run.t().log().Contains("info: Start : 1"));
    EXPECT_EQ(HttpClient::Current().inFlight(), 0u) << "nothing is posted";
    const std::vector<nlohmann::json> social = run.Lines("social-sdk.jsonl");
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(social.empty());
    EXPECT_EQ(social.back()["name"], "Start");
    EXPECT_EQ(social.back()["parameters"]["Level"], "1");
    const std::vector<nlohmann::json> sdk = run.Lines("analytics-sdk.jsonl");
    ASSERT_FALSE(sdk.empty());
    EXPECT_EQ(sdk.back()["status"], "start");
    EXPECT_EQ(sdk.back()["progression02"], "1");
}

TEST(StatsClientTest, WithoutAServerAddressNothingIsSentAndOneLineSaysSo) {
    AnalyticsTestRun run("");
    AnalyticsManager& analytics = run.StartApp();
    analytics.StartEvent(4);
    run.t().Frames(3);
    EXPECT_EQ(HttpClient::Current().inFlight(), 0u);
    // Starting the app and reporting a level together give the line once, and it is not logged as
    // an error.
    EXPECT_EQ(run.t().log().Count("no statistics server is set"), 1);
    EXPECT_EQ(run.t().log().Count("error: "), 0);
    EXPECT_EQ(run.Lines("social-sdk.jsonl").back()["parameters"]["Level"], "5");
}

// The one test that waits out the 5 s time-out in real time.
TEST(StatsClientTest, AServerThatNeverAnswersGivesOneErrorAfterFiveSecondsWhileTheFramesGoOn) {
    // An empty optional makes the server hold the request without an answer.
    LocalHttpServer server([](const Request&) { return std::optional<Answer>(); });
    AnalyticsTestRun run(server.baseUrl());
    // Taken before the start of the app, because the ID request begins with it.
    const auto start = std::chrono::steady_clock::now();
    run.StartApp();
    // The limit of 10 s must stay above the 5 s time-out, or the wait would end before the error
    // is logged.
    const int frames = run.FramesUntil([&] { return run.t().log().Count("error: ") > 0; }, 10.0);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 4.9);
    EXPECT_LT(waited, 8.0);
    // If the request blocked the main loop, hardly any frames would pass in these five seconds.
    EXPECT_GT(frames, 100) << "frames went on while the request waited";
    EXPECT_EQ(run.t().log().Count("error: "), 1);
    EXPECT_TRUE(run.t().log().Contains("timed out")) << run.t().log().lines().back();
    EXPECT_FALSE(run.t().settings().HasKey("UserID"));
    EXPECT_FALSE(run.t().settings().HasKey("SessionCount"));
}

TEST(StatsClientTest, FormValuesAndTheDeviceIdAreEscaped) {
    // A space becomes %20 and not a plus sign, so a real plus sign has to become %2B. The letter ğ
    // is two bytes in UTF-8 and gives two escapes.
    const std::pair<std::string, std::string> cases[] = {
        {"0.1.0", "0.1.0"}, {"a b&c=d", "a%20b%26c%3Dd"}, {"x?y#z/1+2", "x%3Fy%23z%2F1%2B2"}, {"ğ", "%C4%9F"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(HttpForm::Escape(text), escaped) << text;
    HttpForm form;
    // Unescaped, this value would end its own field and add a second user_id to the form.
    form.AddField("game_version", "1.0&user_id=1");
    form.AddField("game_id", "side lane");
    EXPECT_EQ(form.Encode(), "game_version=1.0%26user_id%3D1&game_id=side%20lane");
}
}  // namespace

namespace {
TEST(StatsClientTest, TheDeviceIdIsRandomMadeOnceAndKeptInTheDataFolder) {
    TempFolder data;
    Device::SetDataFolder(data.path());
    const std::string id = Device::UniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Setting the folder again makes the next call read the stored file instead of relying on the
    // ID made above.
    Device::SetDataFolder(data.path());
    EXPECT_EQ(Device::UniqueIdentifier(), id) << "read back from the folder";

    // A file whose content is not a valid ID is not used: a new one is made in its place.
    data.Write("device-id", "not an id\n");
    Device::SetDataFolder(data.path());
    const std::string fresh = Device::UniqueIdentifier();
    EXPECT_NE(fresh, id);
    EXPECT_EQ(fresh.size(), 32u);
    // The data folder is a setting of the whole process and must not keep pointing at a temporary
    // folder that is about to go.
    Device::SetDataFolder({});
}
}  // namespace

namespace {
TEST(StatsClientTest, TheAnalyticsObjectSurvivesASceneLoadWithItsIdRequestInFlight) {
    // The third value delays the ID answer, so the scene load below happens while the request is
    // still open.
    LocalHttpServer server([](const Request& request) {
        return std::optional<Answer>(request.method == "GET" ? Answer{200, R"({"user_id": 8})", 0.2}
                                                             : Answer{200, "ok"});
    });
    AnalyticsTestRun run(server.baseUrl());
    AnalyticsManager& analytics = run.StartApp();
    GameObject* other = run.t().scene().CreateObject("Left behind");
    TempFolder resources;
    resources.Write("Scenes/Next.json", R"({"objects": [{"name": "Sun"}]})");
    ResourceRoot root(resources.path(), {GameResourceRoot()});
    // The handle turns false once the object is destroyed, whereas the plain pointer must not be
    // touched after the load.
    const Ref<GameObject> left = other;
    run.t().engine().LoadScene("Scenes/Next");
    EXPECT_FALSE(left);
    // The same address as before the load shows that the object was kept and not built anew.
    ASSERT_EQ(AnalyticsManager::I().get(), &analytics);
    // The session start can only follow from the ID answer, so this post proves that the request
    // begun in the old scene was carried through to its end.
    run.FramesUntil([&] { return Posts(server).size() == 1; });
    EXPECT_EQ(run.t().settings().GetInt("UserID"), 8);
    ASSERT_EQ(Posts(server).size(), 1u);
    EXPECT_EQ(Posts(server)[0].body, Form("SESSION_START", 8, 1));
}
}  // namespace
