/*
 * Builds the list of reminder days by drawing random days and drawing again whenever one is
 * already in the list.
 */
#include "analytics/NotificationClaimRewardReminder.h"

#include <algorithm>

#include "platform/core/Random.h"

std::vector<int> NotificationClaimRewardReminder::GetRandomDaysAfterClose() const {
    const int min = minMaxDaysAfterClose.x;
    const int max = minMaxDaysAfterClose.y;
    const int k = randomNotificationCount;
    std::vector<int> result = guaranteedDaysAfterClose;
    const auto inRange = std::count_if(guaranteedDaysAfterClose.begin(), guaranteedDaysAfterClose.end(),
                                       [&](int day) { return day >= min && day <= max; });
    // Counted in long long so that a wide range cannot overflow. For 1 to 15 with guaranteed days
    // 1, 3 and 20, 13 days are free. The check below ensures that the redraw loop can end.
    const long long free = static_cast<long long>(max) - min + 1 - inRange;
    if (free < k || k <= 0) return result;
    for (int i = 0; i < k; ++i) {
        int day = 0;
        do {
            day = Random::Range(min, max + 1);
        } while (std::find(result.begin(), result.end(), day) != result.end());
        result.push_back(day);
    }
    return result;
}
