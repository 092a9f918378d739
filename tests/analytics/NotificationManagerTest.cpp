/*
 * Tests what the notification manager hands to the platform store: the channels at the scene start
 * and the pending notifications when the app goes to the background. A fixture puts the manager on
 * a scene object, with a file store in a temporary folder and a fixed local time, so delivery
 * times can be compared as exact texts. A test sets the manager's fields first and then leaves the
 * app, since scheduling happens on the change to paused. The clock, the current store and the
 * pause state belong to the whole process, so the fixture sets them up and puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "analytics/NotificationManager.h"
#include "app/common/GameTypes.h"
#include "platform/app/AppPause.h"
#include "platform/core/Random.h"
#include "platform/core/WallClock.h"
#include "platform/services/LocalNotificationService.h"
#include "tests/support/TestEngine.h"

namespace {
using namespace std::chrono;

// A notification manager on a scene object with the service, the store in a temporary folder
// and the calendar clock at 2026-12-23 `hour`:`minute` local time in a −5:00 zone.
class Notifications {
public:
    // The store and the clock are in place before the components are added, so the manager never
    // meets the real calendar or a store from another test.
    explicit Notifications(int hour, int minute = 0) {
        RegisterGameTypes();
        AppPause::Reset();
        NotificationPlatform::SetCurrent(NotificationPlatform::CreateFileStore(data_ / "notifications.json"));
        SetLocalTime(hour, minute);
        GameObject* object = t_.scene().CreateObject("Notifications");
        object->AddComponent<LocalNotificationService>();
        manager_ = object->AddComponent<NotificationManager>();
    }
    // Undoes the settings that outlive the object. The body runs before the members are destroyed,
    // so the store is replaced while its folder still exists.
    ~Notifications() {
        WallClock::Override(std::nullopt);
        NotificationPlatform::SetCurrent(nullptr);
        AppPause::Reset();
    }

    // Static because it changes only the shared clock, which lets a test move the time between two
    // leaves.
    static void SetLocalTime(int hour, int minute) {
        const auto local = sys_days(year(2026) / 12 / 23) + hours(hour) + minutes(minute);
        // UTC is the local time minus the offset: 10:00 local at −5:00 is stored as 15:00 UTC
        // together with the offset of −5 hours.
        WallClock::Override(WallClock::Reading{local + hours(5), -hours(5)});
    }
    NotificationManager& manager() { return *manager_; }
    TestEngine& t() { return t_; }
    const TempFolder& data() const { return data_; }
    // Needs a current platform, so it must not be called once the platform has been set to null.
    // The reference belongs to that platform and should not be kept across SetCurrent.
    const std::deque<PendingNotification>& pending() const {
        return NotificationPlatform::Current()->pending();
    }
    // Runs the scene start, then leaves the app and comes back.
    void Leave() {
        // The channels are registered during this frame, so it has to come before the change to
        // paused.
        t_.Frame();
        AppPause::Set(t_.scene(), true);
        AppPause::Set(t_.scene(), false);
    }
    // Keeps the order of the store, so comparing the result also checks the order of scheduling.
    std::vector<std::string> Times() const {
        std::vector<std::string> times;
        for (const PendingNotification& p : pending())
            times.push_back(WallClock::Format(p.notification.deliveryTime));
        return times;
    }

private:
    // Declared first and so destroyed last: the folder outlives the engine.
    TempFolder data_;
    TestEngine t_;
    // Points to a component in the scene of `t_` and is valid only as long as that engine lives.
    NotificationManager* manager_;
};

TEST(NotificationManagerTest, TheSceneStartRegistersTheThreeChannelsInOrder) {
    Notifications n(10);
    n.t().Frame();
    const std::vector<NotificationChannel>& channels = NotificationPlatform::Current()->channels();
    ASSERT_EQ(channels.size(), 3u);
    // The digit at the end of an ID is not its position: news_channel2 comes second and
    // reminder_channel1 third.
    EXPECT_EQ(channels[0].id, "game_channel0");
    EXPECT_EQ(channels[0].name, "Game Alerts");
    EXPECT_EQ(channels[0].description, "Game notifications");
    EXPECT_EQ(channels[1].id, "news_channel2");
    EXPECT_EQ(channels[1].description, "News and Events");
    EXPECT_EQ(channels[2].id, "reminder_channel1");
    EXPECT_EQ(channels[2].name, "Reminders");
    for (const NotificationChannel& c : channels) {
        EXPECT_TRUE(c.showsBadge && c.vibrates && c.headsUp && c.publicOnLockScreen);
        EXPECT_FALSE(c.lights || c.highPriority);
        EXPECT_TRUE(c.vibrationPattern.empty());
    }
}

TEST(NotificationManagerTest, ADefaultAfterCloseReminderLeftAtTenComesAtHalfPastTenTheNextDay) {
    Notifications n(10);
    // The fields keep their defaults, which put the delivery one day and 30 minutes after leaving:
    // 10:00 on the 23rd becomes 10:30 on the 24th.
    n.manager().notificationsAfterClosed = {NotificationAfterClosed{}};
    n.Leave();
    ASSERT_EQ(n.pending().size(), 1u);
    const PendingNotification& p = n.pending()[0];
    EXPECT_EQ(WallClock::Format(p.notification.deliveryTime), "2026-12-24T10:30:00");
    EXPECT_EQ(p.notification.group, "reminder_channel1");
    EXPECT_EQ(p.notification.smallIcon, "icon_0");
    EXPECT_EQ(p.notification.largeIcon, "icon_1");
    EXPECT_EQ(p.notification.title, "regularVesk_notification_title");
    EXPECT_FALSE(p.notification.badgeNumber);
    EXPECT_FALSE(p.reschedule);
}

TEST(NotificationManagerTest, RewardDaysZeroOneAndThreeSkipTodayWhenItsTimeHasPassed) {
    struct Case {
        int hour;
        std::vector<std::string> times;
    };
    // At 9:00 the 12:30 of day 0 is still ahead. At 13:00 it has passed, and that day is dropped,
    // not moved to the next one.
    const Case cases[] = {
        {9, {"2026-12-23T12:30:00", "2026-12-24T12:30:00", "2026-12-26T12:30:00"}},
        {13, {"2026-12-24T12:30:00", "2026-12-26T12:30:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        Notifications n(c.hour);
        n.manager().claimRewardReminder.isActive = true;
        // Counted from the 23rd, the days 0, 1 and 3 give the 23rd, 24th and 26th. The negative
        // day gives no notification in either case.
        n.manager().claimRewardReminder.guaranteedDaysAfterClose = {0, 1, -2, 3};
        n.Leave();
        EXPECT_EQ(n.Times(), c.times);
        for (const PendingNotification& p : n.pending()) {
            EXPECT_EQ(p.notification.group, "game_channel0");
            EXPECT_EQ(p.notification.smallIcon, "alarm");
            EXPECT_EQ(p.notification.largeIcon, "icon_1");
        }
    }
}

TEST(NotificationManagerTest, RandomDaysAreAddedOnlyWhenTheRangeHasEnoughFreeDays) {
    // A fixed seed makes the twenty draws the same in each run.
    Random::Seed(3);
    NotificationClaimRewardReminder reward;
    // Day 40 lies outside the range and takes no place in it, while day 2 does. That leaves 14
    // free days for 5 random ones, and 2 + 5 gives the 7 entries expected below, the guaranteed
    // ones first.
    reward.guaranteedDaysAfterClose = {2, 40};
    reward.minMaxDaysAfterClose = {1, 15};
    reward.randomNotificationCount = 5;
    for (int draw = 0; draw < 20; ++draw) {
        const std::vector<int> days = reward.GetRandomDaysAfterClose();
        ASSERT_EQ(days.size(), 7u);
        EXPECT_EQ(days[0], 2);
        EXPECT_EQ(days[1], 40);
        // The set drops duplicates, so a size of 5 proves the days distinct. It is also sorted,
        // which makes its first and last elements the smallest and largest day.
        const std::set<int> random(days.begin() + 2, days.end());
        EXPECT_EQ(random.size(), 5u) << "distinct";
        EXPECT_FALSE(random.count(2));
        EXPECT_GE(*random.begin(), 1);
        EXPECT_LE(*random.rbegin(), 15);
    }
    // Both ends of the range are drawn: a range with exactly k free days is filled.
    reward.guaranteedDaysAfterClose = {};
    reward.minMaxDaysAfterClose = {1, 5};
    // The count of 5 is still set from above, so the five free days must all be taken. The order
    // of the draw is open, hence the sort.
    std::vector<int> all = reward.GetRandomDaysAfterClose();
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{1, 2, 3, 4, 5}));

    struct Case {
        Vector2Int range;
        int k;
        std::vector<int> guaranteed;
    };
    // With {1, 3} and day 2 taken, 2 days are free for 5. With {1, 6} and day 1 listed twice, both
    // entries count: 6 − 2 leaves 4, again too few. A count of zero or below adds nothing. In each
    // case the guaranteed list comes back unchanged, duplicates included.
    const Case tooFew[] = {{{1, 3}, 5, {2}}, {{1, 6}, 5, {1, 1}}, {{1, 15}, 0, {4}}, {{1, 15}, -1, {}}};
    for (const Case& c : tooFew) {
        reward.minMaxDaysAfterClose = c.range;
        reward.randomNotificationCount = c.k;
        reward.guaranteedDaysAfterClose = c.guaranteed;
        EXPECT_EQ(reward.GetRandomDaysAfterClose(), c.guaranteed);
    }
}

TEST(NotificationManagerTest, LeavingTwiceSchedulesEachNotificationOnce) {
    Notifications n(10);
    n.manager().notificationsAfterClosed = {NotificationAfterClosed{}};
    n.manager().claimRewardReminder.isActive = true;
    n.manager().claimRewardReminder.guaranteedDaysAfterClose = {1};
    n.Leave();
    // An hour later the reminder moves from 10:30 to 11:30. Finding only 11:30 in the list shows
    // that the second pass replaced the first one's entries, while the reward keeps its fixed
    // 12:30.
    Notifications::SetLocalTime(11, 0);
    AppPause::Set(n.t().scene(), true);
    AppPause::Set(n.t().scene(), true);  // already in the background: nothing new
    EXPECT_EQ(n.Times(), (std::vector<std::string>{"2026-12-24T11:30:00", "2026-12-24T12:30:00"}));
}

TEST(NotificationManagerTest, AnInvalidFixedDateStopsThePassWithAnOutOfRangeError) {
    Notifications n(10);
    n.manager().notificationsAfterClosed = {NotificationAfterClosed{}};
    NotificationEvent valid;
    valid.year = 2027, valid.month = 1, valid.day = 1, valid.hours = 9, valid.minutes = 0;
    NotificationEvent invalid = valid;
    // February 30 passes as plain numbers and is found to be no date only when the event is
    // scheduled.
    invalid.month = 2, invalid.day = 30;
    n.manager().notificationEvents = {valid, invalid, valid};
    n.manager().claimRewardReminder.isActive = true;
    n.manager().claimRewardReminder.guaranteedDaysAfterClose = {1};
    n.Leave();
    // The pass goes from reminders to events to rewards. The error at the second event keeps what
    // was scheduled before it, but the third event and the reward day are never reached.
    EXPECT_EQ(n.Times(), (std::vector<std::string>{"2026-12-24T10:30:00", "2027-01-01T09:00:00"}));
    EXPECT_EQ(n.t().log().Count("error: "), 1);
    EXPECT_TRUE(n.t().log().Contains("2027-2-30 9:0:0 is not a valid local date and time"));
}

TEST(NotificationManagerTest, WithoutAPlatformLayerNothingIsScheduledAndNothingFails) {
    Notifications n(10);
    // Taken away after the components were added, so both the scene start and the leave run
    // without a platform.
    NotificationPlatform::SetCurrent(nullptr);
    n.manager().notificationsAfterClosed = {NotificationAfterClosed{}};
    n.Leave();
    EXPECT_EQ(n.t().log().Count("error: "), 0);
}

TEST(NotificationManagerTest, PendingNotificationsSurviveARestartAndADamagedFileIsMovedAside) {
    Notifications n(10);
    n.manager().notificationsAfterClosed = {NotificationAfterClosed{}};
    n.Leave();
    // A new store on the same file stands for a restart: what it lists can only have come from the
    // disk.
    NotificationPlatform::SetCurrent(NotificationPlatform::CreateFileStore(n.data() / "notifications.json"));
    ASSERT_EQ(n.pending().size(), 1u);
    EXPECT_EQ(n.pending()[0].notification.smallIcon, "icon_0");
    EXPECT_EQ(NotificationPlatform::Current()->channels().size(), 3u);

    n.data().Write("notifications.json", R"({"pending": [{"deliveryTime": "tomorrow"}]})");
    // In place before the store is created, because the message about the damaged entry is logged
    // while the file is read.
    LogCapture log;
    NotificationPlatform::SetCurrent(NotificationPlatform::CreateFileStore(n.data() / "notifications.json"));
    EXPECT_TRUE(n.pending().empty());
    EXPECT_TRUE(
        log.Contains("notifications.json: pending[0].deliveryTime \"tomorrow\" is not a date and time"));
    EXPECT_TRUE(std::filesystem::exists(n.data() / "notifications.json.damaged"));
}
}  // namespace
