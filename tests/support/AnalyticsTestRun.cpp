/*
 * Sets up and takes down the surroundings of an analytics test by replacing process-wide services
 * with ones that work inside a temporary data folder. StartApp and QuitApp then create and destroy
 * the analytics object within them, and Lines reads back what the SDK recorders wrote.
 */
#include "tests/support/AnalyticsTestRun.h"

#include <fstream>

#include "app/common/GameTypes.h"
#include "platform/core/WallClock.h"
#include "platform/device/Device.h"
#include "platform/net/HttpClient.h"
#include "platform/net/StatsServer.h"
#include "platform/resources/Resources.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/services/SocialSdk.h"

AnalyticsTestRun::AnalyticsTestRun(const std::string& statsAddress) {
    using namespace std::chrono;
    RegisterGameTypes();
    Device::SetDataFolder(data_.path());
    StatsServer::SetBaseAddress(statsAddress);
    HttpClient::SetCurrent(HttpClient::CreateCurl());
    AnalyticsSdk::SetCurrent(AnalyticsSdk::CreateRecorder(data_ / "analytics-sdk.jsonl"));
    SocialSdk::SetCurrent(SocialSdk::CreateRecorder(data_ / "social-sdk.jsonl"));
    WallClock::Override(
        WallClock::Reading{sys_days(year(2026) / 12 / 23) + hours(10), hours(5) + minutes(30)});
}

// Runs before the members are destroyed, so the recorders are gone before the folder they write
// to.
AnalyticsTestRun::~AnalyticsTestRun() {
    WallClock::Override(std::nullopt);
    SocialSdk::SetCurrent(nullptr);
    AnalyticsSdk::SetCurrent(nullptr);
    HttpClient::SetCurrent(nullptr);
    StatsServer::SetBaseAddress({});
    Device::SetDataFolder({});
}

AnalyticsManager& AnalyticsTestRun::StartApp() {
    object_ = Instantiate(Resources::LoadTemplate("Session/Analytics"));
    t_.Frame();
    return *object_->GetComponent<AnalyticsManager>();
}

void AnalyticsTestRun::QuitApp() {
    Destroy(object_);
    // The frame lets the destruction take effect before the pointer is dropped.
    t_.Frame();
    object_ = nullptr;
}

std::vector<nlohmann::json> AnalyticsTestRun::Lines(const std::string& file) const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(data_ / file);
    // A file that does not exist gives an empty list, while a line that is not valid JSON throws.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

void PumpNetwork() {
    HttpClient::Current().WaitAndPoll(5);
}
