#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analytics/AnalyticsManager.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestEngine.h"

// One device for the analytics tests: an engine on the simulated clock, a data folder, the real
// HTTP client, the SDK recorders and a calendar clock fixed at 2026-12-23 10:00 UTC in a +5:30
// zone. Removes what it installed.
class AnalyticsTestRun {
public:
    explicit AnalyticsTestRun(const std::string& statsAddress);
    ~AnalyticsTestRun();

    TestEngine& t() { return t_; }
    const TempFolder& data() const { return data_; }
    // An app start: the authored analytics object is built and runs its first frame.
    AnalyticsManager& StartApp();
    // Destroys the analytics object, as quitting does.
    void QuitApp();
    // Frames, waiting on the network between them, until the predicate holds or `wallSeconds`
    // of real time have passed; returns the frames run.
    template <class Pred>
    int FramesUntil(Pred predicate, double wallSeconds = 3.0);
    // The JSON lines an SDK recorder wrote ("analytics-sdk.jsonl", "social-sdk.jsonl").
    std::vector<nlohmann::json> Lines(const std::string& file) const;

private:
    TestEngine t_;
    TempFolder data_;
    GameObject* object_ = nullptr;
};

void PumpNetwork();

template <class Pred>
int AnalyticsTestRun::FramesUntil(Pred predicate, double wallSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    int frames = 0;
    while (!predicate() && std::chrono::steady_clock::now() < deadline) {
        t_.Frame();
        PumpNetwork();
        ++frames;
    }
    return frames;
}
