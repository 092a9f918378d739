#pragma once

#include <string>

#include "platform/core/Fields.h"
#include "platform/core/Routine.h"
#include "platform/net/HttpForm.h"

// The client of the studio's statistics server: the game's identity, the user ID the server
// gave this device, the user-ID request and the event posts. Requests are fire-and-forget: the
// outcome is logged, nothing is retried or queued.
class VeskAnalytics {
public:
    // The answer of the user-ID endpoint.
    struct VeskInitResponse {
        int user_id = 0;
    };

    static inline std::string gameVersion;
    static inline std::string gameId;
    static inline int userId = -1;

    static void Initialize(const std::string& gName, const std::string& gVersion);
    // Asks the server for a user ID; on success stores it and sends the session start.
    static Routine FirstTimeGetId();
    // Posts one event form.
    static Routine PostData_Coroutine(HttpForm data);
    // Kept for callers of the old event interface; it does nothing.
    static void Event(const std::string& eventName, const std::string& value = "1",
                      const std::string& value2 = "0", const std::string& value3 = "0",
                      const std::string& value4 = "0", const std::string& value5 = "0",
                      const std::string& eventDate = "", bool isOffline = false);

    // Reads an answer of the user-ID endpoint; throws std::runtime_error when it is not a JSON
    // object or its "user_id" is not a whole number (a missing one reads as 0).
    static VeskInitResponse ReadInitResponse(const std::string& text);
    // An answer as it goes to the log: at most kLoggedAnswer bytes of it.
    static std::string LoggedAnswer(const std::string& text);

    static constexpr long kTimeoutMs = 5000;
    static constexpr std::size_t kLoggedAnswer = 1024;

private:
    static inline int sessionCount = -1;
    static inline std::string eventUrl;
    static inline std::string getUserIdUrl;
};
