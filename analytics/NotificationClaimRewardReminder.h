#pragma once

#include <string>
#include <vector>

#include "platform/core/Fields.h"

// A pair of whole numbers, authored as {"x": 1, "y": 15}.
struct Vector2Int {
    int x = 0;
    int y = 0;
    void Fields(FieldVisitor& visit) {
        visit("x", x);
        visit("y", y);
    }
};

// The reward reminders: a notification at one time of day on chosen days after the app is left.
struct NotificationClaimRewardReminder {
    bool isActive = false;
    std::vector<int> guaranteedDaysAfterClose;
    bool randomizeDays = false;
    Vector2Int minMaxDaysAfterClose{1, 15};
    int randomNotificationCount = 5;
    std::string title = "regularVesk_notification_title";
    std::string body = "regularVesk_notification_body";
    int hours = 12;
    int minutes = 30;
    int seconds = 0;

    // The guaranteed days, then randomNotificationCount distinct random days of
    // minMaxDaysAfterClose (both ends included) that are not among them; no random day at all
    // when the range has fewer free days than that.
    std::vector<int> GetRandomDaysAfterClose() const;

    void Fields(FieldVisitor& visit) {
        visit("isActive", isActive);
        visit("guaranteedDaysAfterClose", guaranteedDaysAfterClose);
        visit("randomizeDays", randomizeDays);
        visit("minMaxDaysAfterClose", minMaxDaysAfterClose);
        visit("randomNotificationCount", randomNotificationCount);
        visit("title", title);
        visit("body", body);
        visit("hours", hours);
        visit("minutes", minutes);
        visit("seconds", seconds);
    }
};
