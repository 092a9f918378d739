#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A notification channel as the phone's system shows it.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    bool showsBadge = true;
    bool vibrates = true;
    bool lights = false;
    bool highPriority = false;
    bool headsUp = true;  // pops up over what is on screen
    bool publicOnLockScreen = true;
    std::vector<int> vibrationPattern;  // empty: the system's own
};

struct GameNotification {
    std::string title;
    std::string body;
    std::string group;  // the channel it is shown on
    std::chrono::local_seconds deliveryTime{};
    std::optional<std::string> smallIcon;
    std::optional<std::string> largeIcon;
    std::optional<int> badgeNumber;
};

struct PendingNotification {
    GameNotification notification;
    bool reschedule = false;  // shown again after the device restarts
};

// The platform layer of local notifications. The desktop form keeps the channels and the
// pending notifications in a JSON file (written atomically when something changed, at Flush),
// so they survive a restart; it shows nothing.
class NotificationPlatform {
public:
    virtual ~NotificationPlatform() = default;
    virtual void Initialize(const std::vector<NotificationChannel>& channels) = 0;
    // The record stays valid until the next CancelAllScheduled.
    virtual PendingNotification& Schedule(const GameNotification& notification) = 0;
    virtual void CancelAllScheduled() = 0;
    virtual const std::deque<PendingNotification>& pending() const = 0;
    virtual const std::vector<NotificationChannel>& channels() const = 0;
    // Writes what changed; errors are logged, never thrown.
    virtual void Flush() = 0;

    // The run's platform layer; null when there is none (then no notification can be made).
    static NotificationPlatform* Current();
    static void SetCurrent(std::unique_ptr<NotificationPlatform> platform);
    // Keeps its record in `file` ("notifications.json" in the data folder for the game). A file
    // that cannot be read as such a record is renamed aside with an error line.
    static std::unique_ptr<NotificationPlatform> CreateFileStore(const std::filesystem::path& file);

    struct Record {
        std::vector<NotificationChannel> channels;
        std::vector<PendingNotification> pending;
    };
    // Reads a record file; throws std::runtime_error naming the file and the field at fault.
    static Record ReadFile(const std::filesystem::path& file);
};
