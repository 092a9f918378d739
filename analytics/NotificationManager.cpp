/*
 * Rebuilds the device's scheduled notifications each time the app is paused. Awake finds the
 * service on the same object and Start gives it the three channels; without the service nothing is
 * scheduled. A pause cancels the old set, then turns the authored lists into local delivery times.
 * Each entry goes through one of two helpers, which pick channel and icons, to SendNotification,
 * which fills in and schedules a single notification.
 */
#include "analytics/NotificationManager.h"

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/WallClock.h"
#include "platform/services/LocalNotificationService.h"

namespace {
using namespace std::chrono;

// A length of time, not a time of day, so hours above 23 carry over: 24, 30, 0 gives 88200
// seconds, a day and a half hour.
seconds Span(int h, int m, int s) {
    return hours(h) + minutes(m) + std::chrono::seconds(s);
}

NotificationChannel Channel(std::string id, std::string name, std::string description) {
    NotificationChannel channel;
    channel.id = std::move(id);
    channel.name = std::move(name);
    channel.description = std::move(description);
    return channel;  // badge, vibration, no light, normal priority, pop-up, public: the defaults
}
}  // namespace

void NotificationManager::Awake() {
    manager = GetComponent<LocalNotificationService>();
}

void NotificationManager::Start() {
    if (!manager) {
        Log::Error("NotificationManager on \"" + name() +
                   "\": no LocalNotificationService on the same object; no notification is scheduled");
        return;
    }
    manager->Initialize({Channel(ChannelId, "Game Alerts", "Game notifications"),
                         Channel(NewsChannelId, "News", "News and Events"),
                         Channel(ReminderChannelId, "Reminders", "Reminders")});
}

void NotificationManager::OnApplicationPause(bool paused) {
    // Coming back to the foreground changes nothing; the set made at the last pause stays until
    // the next one.
    if (!paused || !manager) return;
    // The old set must go first, or each pause would add another copy of every reminder, counted
    // from an earlier moment.
    if (NotificationPlatform* platform = manager->Platform()) platform->CancelAllScheduled();
    ScheduleCurrentNotifications();
}

void NotificationManager::ScheduleCurrentNotifications() {
    const local_seconds now = WallClock::LocalNow();
    for (const NotificationAfterClosed& entry : notificationsAfterClosed)
        RetentionReminderTest(entry.title, entry.body, now + Span(entry.hours, entry.minutes, entry.seconds));

    for (const NotificationEvent& entry : notificationEvents) {
        const std::optional<local_seconds> delivery = WallClock::FromFields(
            entry.year, entry.month, entry.day, entry.hours, entry.minutes, entry.seconds);
        // The exception ends the whole pass, so later events and the reward reminders are not
        // reached.
        if (!delivery)
            throw std::out_of_range("notificationEvents: " + std::to_string(entry.year) + "-" +
                                    std::to_string(entry.month) + "-" + std::to_string(entry.day) + " " +
                                    std::to_string(entry.hours) + ":" + std::to_string(entry.minutes) + ":" +
                                    std::to_string(entry.seconds) + " is not a valid local date and time");
        EventAlarmTest(entry.title, entry.body, *delivery);
    }

    const NotificationClaimRewardReminder& reward = claimRewardReminder;
    if (reward.isActive) {
        const std::vector<int> days =
            reward.randomizeDays ? reward.GetRandomDaysAfterClose() : reward.guaranteedDaysAfterClose;
        // Today's local midnight plus the authored time of day; whole days are then added to it.
        // Left at 15:00 with 12:30 authored, day 1 is due tomorrow at 12:30, not 24 hours after
        // leaving.
        const local_seconds base =
            floor<std::chrono::days>(now) + Span(reward.hours, reward.minutes, reward.seconds);
        for (int d : days) {
            if (d < 0) continue;
            // Day 0 is today, and counts only while the authored time is still ahead: at 15:00 a
            // 12:30 reminder is skipped, at 09:00 it is kept.
            if (d == 0 && now > base) continue;
            EventAlarmTest(reward.title, reward.body, base + std::chrono::days(d));
        }
    }
}

void NotificationManager::SendNotification(const std::string& title, const std::string& body,
                                           local_seconds deliveryTime, std::optional<int> badgeNumber,
                                           bool reschedule, const std::string& channelId,
                                           const std::optional<std::string>& smallIcon,
                                           const std::optional<std::string>& largeIcon) {
    if (!manager) return;
    std::optional<GameNotification> notification = manager->CreateNotification();
    if (!notification) return;
    notification->title = title;
    notification->body = body;
    // An empty channel falls back to the general game channel, which is what callers get when they
    // leave the argument out.
    notification->group = channelId.empty() ? ChannelId : channelId;
    notification->deliveryTime = deliveryTime;
    notification->smallIcon = smallIcon;
    notification->largeIcon = largeIcon;
    // Without a number the notification keeps the badge value it was created with.
    if (badgeNumber) notification->badgeNumber = badgeNumber;
    // The reschedule flag belongs to the pending entry, so it can be set only after scheduling has
    // returned one.
    if (PendingNotification* pending = manager->ScheduleNotification(*notification))
        pending->reschedule = reschedule;
}

void NotificationManager::RetentionReminderTest(const std::string& title, const std::string& body,
                                                local_seconds deliveryTime) {
    SendNotification(title, body, deliveryTime, std::nullopt, false, ReminderChannelId, retentionIconName,
                     retentionLargeIconName);
}

void NotificationManager::EventAlarmTest(const std::string& title, const std::string& body,
                                         local_seconds deliveryTime) {
    SendNotification(title, body, deliveryTime, std::nullopt, false, ChannelId, eventIconName,
                     eventLargeIconName);
}
