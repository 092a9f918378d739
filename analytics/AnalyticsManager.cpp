/*
 * Reports session starts and level events. Start sets up the analytics SDK and the server client,
 * then sends the session start at once if a user ID is stored, or else leaves that to the ID
 * request. Level events pass through one table to the log, both SDKs and, once there is an ID, the
 * server. Every server post is built in SendData, which reads the ID and game identity that
 * VeskAnalytics holds in static fields, so its Initialize has to come first.
 */
#include "analytics/AnalyticsManager.h"

#include "analytics/VeskAnalytics.h"
#include "platform/core/Log.h"
#include "platform/core/WallClock.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/services/SocialSdk.h"
#include "platform/settings/Settings.h"

namespace {
// The hours of local time − UTC, cut toward zero: −5 in a −5:00 zone, 5 in a +5:30 one. Both come
// from one reading of the clock, so a second ticking between two reads cannot cost an hour.
int UtcOffsetHours() {
    const WallClock::Reading now = WallClock::Now();
    const auto offset = WallClock::LocalOf(now).time_since_epoch() - now.utc.time_since_epoch();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::hours>(offset).count());
}
}  // namespace

void AnalyticsManager::Awake() {
    gameObject()->DontDestroyOnLoad();
    SocialSdk& social = SocialSdk::Current();
    if (social.IsInitialized()) {
        social.ActivateApp();
    } else {
        // The callback may run after this object is gone, so it holds a Ref and tests it before
        // the call.
        Ref<AnalyticsManager> self = this;
        social.Init([self] {
            if (self) self->InitCallback();
        });
    }
}

void AnalyticsManager::InitCallback() {
    SocialSdk& social = SocialSdk::Current();
    if (social.IsInitialized())
        social.ActivateApp();
    else
        Log::Info("Failed to initialise the social SDK");
}

void AnalyticsManager::Start() {
    AnalyticsSdk::Current().Initialize();
    VeskAnalytics::Initialize(_gameName, _gameVersion);
    // -1 means that no ID is stored yet. FirstTimeGetId calls SendSessionStart itself once the
    // server has answered, so a first session is counted only when it can be posted with an ID.
    if (VeskAnalytics::userId == -1)
        StartRoutine(VeskAnalytics::FirstTimeGetId());
    else
        SendSessionStart();
}

void AnalyticsManager::SendSessionStart() {
    Settings& settings = Settings::Active();
    const int n = settings.GetInt("SessionCount", 0) + 1;
    settings.SetInt("SessionCount", n);
    // The running session number travels in the form's level_index field: the third session sends
    // 3.
    SendData("SESSION_START", n);
}

void AnalyticsManager::SendData(const std::string& eventName, int levelIndex) {
    HttpForm form;
    form.AddField("event_name", eventName);
    form.AddField("user_id", std::to_string(VeskAnalytics::userId));
    form.AddField("level_index", std::to_string(levelIndex));
    form.AddField("utc_offset", std::to_string(UtcOffsetHours()));
    form.AddField("game_version", VeskAnalytics::gameVersion);
    form.AddField("game_id", VeskAnalytics::gameId);
    try {
        StartRoutine(VeskAnalytics::PostData_Coroutine(std::move(form)));
    } catch (const std::exception& e) {
        Log::Info(e.what());
    }
}

void AnalyticsManager::StartEvent(int level) {
    SendLevelEvent(LevelEvent::Start, level + 1);
}
void AnalyticsManager::WinEvent(int level) {
    SendLevelEvent(LevelEvent::Win, level);
}
void AnalyticsManager::LoseEvent(int level) {
    SendLevelEvent(LevelEvent::Lose, level + 1);
}

void AnalyticsManager::SendLevelEvent(LevelEvent event, int n) {
    struct Names {
        const char* info;
        const char* appEvent;
        AnalyticsSdk::ProgressionStatus status;
        const char* backend;
    };
    static const Names kNames[] = {{"Start : ", "Start", AnalyticsSdk::ProgressionStatus::Start, "START"},
                                   {"Win : ", "Win", AnalyticsSdk::ProgressionStatus::Complete, "WIN"},
                                   {"Lose : ", "Lose", AnalyticsSdk::ProgressionStatus::Fail, "LOSE"}};
    // The event's value is the row index, so the rows must keep the order of LevelEvent: Lose is 2
    // and picks the third row.
    const Names& names = kNames[static_cast<int>(event)];
    const std::string number = std::to_string(n);
    Log::Info(names.info + number);
    SocialSdk::Current().LogAppEvent(names.appEvent, std::nullopt, {{"Level", number}});
    AnalyticsSdk::Current().ProgressionEvent(names.status, "main", number);
    // Without an ID the server post is dropped, not kept for later; the log and both SDKs have the
    // event by then.
    if (VeskAnalytics::userId != -1) SendData(names.backend, n);
}
