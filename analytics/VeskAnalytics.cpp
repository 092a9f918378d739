/*
 * Talks to the statistics server through routines that wait frame by frame, so the game keeps
 * running during a request. Initialize loads the stored user ID and builds both addresses; it must
 * run before either routine. FirstTimeGetId fetches an ID, checks the answer, stores it and hands
 * back to AnalyticsManager for the session start, which in turn posts through PostData_Coroutine.
 * Failed requests and unusable answers end in the log.
 */
#include "analytics/VeskAnalytics.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "analytics/AnalyticsManager.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/net/HttpClient.h"
#include "platform/net/StatsServer.h"
#include "platform/settings/Settings.h"

void VeskAnalytics::Initialize(const std::string& gName, const std::string& gVersion) {
    gameId = gName;
    gameVersion = gVersion;
    userId = Settings::Active().GetInt("UserID", -1);
    const std::string& base = StatsServer::BaseAddress();
    // An empty address is the sign for "no server": both routines test it first and end without a
    // request.
    eventUrl = base.empty() ? std::string() : base + "/vesk-analytic/api/v1/game-statistic";
    getUserIdUrl = base.empty() ? std::string() : base + "/vesk-analytic/api/v1/get-user-id";
    if (base.empty())
        Log::Info(
            "no statistics server is set (--stats-url or \"statsUrl\" in Scenes/Build): nothing is sent to "
            "it");
}

Routine VeskAnalytics::FirstTimeGetId() {
    if (getUserIdUrl.empty()) co_return;
    // The identifier is escaped so that no device id can change the request.
    const std::string url = getUserIdUrl + "?device-id=" + HttpForm::Escape(Device::UniqueIdentifier());
    HttpTransfer request = HttpClient::Current().Send(HttpRequest::Get(url, kTimeoutMs));
    while (!request->done()) co_await EndOfFrame{};
    if (!request->succeeded()) {
        Log::Error(request->error);
        co_return;
    }
    Log::Info("Form upload complete! output : " + LoggedAnswer(request->body));
    VeskInitResponse response;
    try {
        response = ReadInitResponse(request->body);
    } catch (const std::exception& e) {
        Log::Error(e.what());
        co_return;
    }
    // Set before SendSessionStart runs, because SendData copies this field into the form. The
    // stored value is what lets the next run skip the request.
    userId = response.user_id;
    Settings::Active().SetInt("UserID", userId);
    // Frames have passed since the request began, so the manager is looked up now and may be
    // absent.
    if (Ref<AnalyticsManager> analytics = AnalyticsManager::I()) analytics->SendSessionStart();
}

Routine VeskAnalytics::PostData_Coroutine(HttpForm data) {
    if (eventUrl.empty()) co_return;
    HttpTransfer request =
        HttpClient::Current().Send(HttpRequest::PostForm(eventUrl, data.Encode(), kTimeoutMs));
    while (!request->done()) co_await EndOfFrame{};
    if (request->succeeded())
        Log::Info("Form upload complete! output : " + LoggedAnswer(request->body));
    else
        Log::Error(request->error);
}

void VeskAnalytics::Event(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&, const std::string&, const std::string&, bool) {}

VeskAnalytics::VeskInitResponse VeskAnalytics::ReadInitResponse(const std::string& text) {
    nlohmann::json answer;
    try {
        answer = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        throw std::runtime_error("the user-ID answer is not JSON: " + LoggedAnswer(text));
    }
    if (!answer.is_object())
        throw std::runtime_error("the user-ID answer is not a JSON object: " + LoggedAnswer(text));
    VeskInitResponse response;
    if (!answer.contains("user_id")) return response;
    const nlohmann::json& id = answer["user_id"];
    // Unsigned values are compared as unsigned, since one above the long long range could turn
    // negative in a signed read and slip past the upper limit. 4294967296 is refused, and so is
    // 5.0, which JSON parsing yields as a floating-point number.
    const bool whole = id.is_number_unsigned()
                           ? id.get<unsigned long long>() <= std::numeric_limits<int>::max()
                           : id.is_number_integer() &&
                                 id.get<long long>() >= std::numeric_limits<int>::min() &&
                                 id.get<long long>() <= std::numeric_limits<int>::max();
    if (!whole)
        throw std::runtime_error("the user-ID answer's user_id is not a whole number of the ID's range: " +
                                 LoggedAnswer(id.dump()));
    response.user_id = id.get<int>();
    return response;
}

std::string VeskAnalytics::LoggedAnswer(const std::string& text) {
    // The cut counts bytes, and the full size is added: a 1500-byte answer logs its first 1024
    // bytes, then "... (1500 bytes)".
    if (text.size() <= kLoggedAnswer) return text;
    return text.substr(0, kLoggedAnswer) + "... (" + std::to_string(text.size()) + " bytes)";
}
