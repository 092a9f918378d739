/*
 * Reads the time with its local offset and converts local times to and from calendar fields and
 * text. Now returns the override if one is set and otherwise asks the system, so LocalNow follows
 * the override as well. Parse only splits the text and leaves the judgement of the values to
 * FromFields.
 */
#include "platform/core/WallClock.h"

#include <cstdio>
#include <ctime>

namespace {
std::optional<WallClock::Reading>& Fixed() {
    static std::optional<WallClock::Reading> reading;
    return reading;
}
}  // namespace

WallClock::Reading WallClock::Now() {
    if (Fixed()) return *Fixed();
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    // tm_gmtoff is the offset in force at t, daylight saving included, so an offset from another
    // instant may not fit.
    localtime_r(&t, &local);
    return {now, std::chrono::seconds(local.tm_gmtoff)};
}

void WallClock::Override(std::optional<Reading> reading) {
    Fixed() = reading;
}

std::optional<std::chrono::local_seconds> WallClock::FromFields(int year, int month, int day, int hours,
                                                                int minutes, int seconds) {
    using namespace std::chrono;
    // These tests come before the casts to unsigned, which would turn a negative month or day into
    // a large number. ok() then refuses days the month lacks, such as 31 April.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok()) return std::nullopt;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return std::nullopt;
    return local_days(date) + std::chrono::hours(hours) + std::chrono::minutes(minutes) +
           std::chrono::seconds(seconds);
}

std::string WallClock::Format(std::chrono::local_seconds time) {
    using namespace std::chrono;
    // floor goes to the earlier day even before 1970: one second before the epoch becomes
    // 1969-12-31 and 23:59:59, not a negative clock time.
    const local_days day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss<seconds> clock(time - day);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
                  static_cast<long>(clock.seconds().count()));
    return text;
}

std::optional<std::chrono::local_seconds> WallClock::Parse(const std::string& text) {
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
    char end = 0;
    // The final %c has to stay unmatched: "2026-12-24T10:30:00Z" converts seven items and is
    // refused. Widths are upper limits, so "2026-1-2T3:4:5" is accepted.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hours, &minutes,
                    &seconds, &end) != 6)
        return std::nullopt;
    return FromFields(year, month, day, hours, minutes, seconds);
}
