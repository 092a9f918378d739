// The cost to a frame of statistics posts in flight: the game's main scene runs frames while 20
// posts wait on a server that takes its time (it accepts the connections and says nothing for
// longer than the posts' 5 s time-out). The longest frame with the posts in flight is compared
// with the longest frame of the same scene without them; the goal is no more than 2 ms more.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/common/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpForm.h"
#include "platform/settings/Settings.h"

namespace {
constexpr double kFrameTime = 1.0 / 60.0;
constexpr int kPosts = 20;

// Listens on a free port of 127.0.0.1 and never accepts: the kernel completes the connections
// and holds what the client sends, and no answer ever comes.
class SilentServer {
public:
    SilentServer() {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(socket_, 128);
        socklen_t length = sizeof address;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) +
               "/vesk-analytic/api/v1/game-statistic";
    }
    ~SilentServer() { close(socket_); }
    const std::string& url() const { return url_; }

private:
    int socket_ = -1;
    std::string url_;
};

std::string SessionForm(int i) {
    HttpForm form;
    form.AddField("event_name", "START");
    form.AddField("user_id", "42");
    form.AddField("level_index", std::to_string(i));
    form.AddField("utc_offset", "0");
    form.AddField("game_version", "0.1.0");
    form.AddField("game_id", "sidelane");
    return form.Encode();
}

// Frames of the main scene, each followed by the client's poll as in the game's loop, for 5.5 s of
// real time: long enough for the posts to reach their time-out while the frames run. Reports the
// longest frame and the longest poll in milliseconds.
void MainSceneFrames(benchmark::State& state, bool withPosts) {
    RegisterGameTypes();
    Log::SetConsoleLevel(LogLevel::Error);
    std::unique_ptr<Settings> settings = Settings::OpenInMemory();
    Settings::SetActive(settings.get());
    HttpClient::SetCurrent(HttpClient::CreateCurl());
    SilentServer server;
    double longest = 0.0;
    double longestPoll = 0.0;
    std::vector<double> frameMs;
    int timedOut = 0;
    {
        Engine engine;
        engine.LoadScene("Scenes/Main");
        for (int i = 0; i < 30; ++i) engine.Frame(kFrameTime);  // past the loading frames
        using Clock = std::chrono::steady_clock;
        for (auto _ : state) {
            std::vector<HttpTransfer> posts;
            if (withPosts)
                for (int i = 0; i < kPosts; ++i)
                    posts.push_back(
                        HttpClient::Current().Send(HttpRequest::PostForm(server.url(), SessionForm(i))));
            const auto end = Clock::now() + std::chrono::milliseconds(5500);
            while (Clock::now() < end) {
                const auto start = Clock::now();
                engine.Frame(kFrameTime);
                const auto polled = Clock::now();
                HttpClient::Current().Poll();
                const auto done = Clock::now();
                frameMs.push_back(std::chrono::duration<double, std::milli>(done - start).count());
                longest = std::max(longest, frameMs.back());
                longestPoll =
                    std::max(longestPoll, std::chrono::duration<double, std::milli>(done - polled).count());
            }
            for (const HttpTransfer& post : posts) timedOut += post->done() && !post->succeeded();
        }
    }
    HttpClient::SetCurrent(nullptr);
    Settings::SetActive(nullptr);
    state.counters["longest_frame_ms"] = longest;
    state.counters["longest_poll_ms"] = longestPoll;
    state.counters["frames"] = static_cast<double>(frameMs.size());
    // The longest frame of a loaded machine is often a hitch of its own; the 99th percentile
    // shows what the posts add to ordinary frames.
    std::sort(frameMs.begin(), frameMs.end());
    if (!frameMs.empty()) state.counters["p99_frame_ms"] = frameMs[frameMs.size() * 99 / 100];
    if (withPosts) state.counters["posts_timed_out"] = timedOut;
}

void BM_MainSceneFrame(benchmark::State& state) {
    MainSceneFrames(state, false);
}
void BM_MainSceneFrameWith20PostsInFlight(benchmark::State& state) {
    MainSceneFrames(state, true);
}
BENCHMARK(BM_MainSceneFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainSceneFrameWith20PostsInFlight)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
