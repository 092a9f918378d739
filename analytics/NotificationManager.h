#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "analytics/NotificationClaimRewardReminder.h"
#include "platform/core/Component.h"

class LocalNotificationService;

// A reminder a fixed time after the app was left.
struct NotificationAfterClosed {
    std::string title = "regularVesk_notification_title";
    std::string body = "regularVesk_notification_body";
    int hours = 24;  // may exceed 23
    int minutes = 30;
    int seconds = 0;
    void Fields(FieldVisitor& visit) {
        visit("title", title);
        visit("body", body);
        visit("hours", hours);
        visit("minutes", minutes);
        visit("seconds", seconds);
    }
};

// A notification at a fixed local date and time. The defaults are no valid date: every
// configured event sets all six fields.
struct NotificationEvent {
    std::string title = "regularVesk_notification_title";
    std::string body = "regularVesk_notification_body";
    int year = 0;
    int month = 0;
    int day = 0;
    int hours = 24;
    int minutes = 30;
    int seconds = 0;
    void Fields(FieldVisitor& visit) {
        visit("title", title);
        visit("body", body);
        visit("year", year);
        visit("month", month);
        visit("day", day);
        visit("hours", hours);
        visit("minutes", minutes);
        visit("seconds", seconds);
    }
};

// Replaces every scheduled local notification by a fresh set whenever the app goes to the
// background: reminders a while after leaving, fixed-date events and reward reminders.
class NotificationManager : public Component {
public:
    static constexpr const char* ChannelId = "game_channel0";
    static constexpr const char* ReminderChannelId = "reminder_channel1";
    static constexpr const char* NewsChannelId = "news_channel2";

    NotificationClaimRewardReminder claimRewardReminder;
    std::vector<NotificationAfterClosed> notificationsAfterClosed;
    std::vector<NotificationEvent> notificationEvents;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    void ScheduleCurrentNotifications();
    void SendNotification(const std::string& title, const std::string& body,
                          std::chrono::local_seconds deliveryTime,
                          std::optional<int> badgeNumber = std::nullopt, bool reschedule = false,
                          const std::string& channelId = "",
                          const std::optional<std::string>& smallIcon = std::nullopt,
                          const std::optional<std::string>& largeIcon = std::nullopt);

    void Fields(FieldVisitor& visit) override {
        visit("claimRewardReminder", claimRewardReminder);
        visit("notificationsAfterClosed", notificationsAfterClosed);
        visit("notificationEvents", notificationEvents);
    }

private:
    void RetentionReminderTest(const std::string& title, const std::string& body,
                               std::chrono::local_seconds deliveryTime);
    void EventAlarmTest(const std::string& title, const std::string& body,
                        std::chrono::local_seconds deliveryTime);

    LocalNotificationService* manager = nullptr;
    std::string retentionIconName = "icon_0";
    std::string retentionLargeIconName = "icon_1";
    std::string eventIconName = "alarm";
    std::string eventLargeIconName = "icon_1";
};
