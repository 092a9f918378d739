#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// The calendar clock: what time it is for the player, in UTC and on the device's local clock.
// Tests install a fixed reading (an instant and a time zone offset), so that nothing depends on
// the machine's clock or zone.
class WallClock {
public:
    struct Reading {
        std::chrono::sys_seconds utc;
        std::chrono::seconds utcOffset;  // local time − UTC at that instant
    };

    // One reading of the clock: both values belong to the same instant.
    static Reading Now();
    static std::chrono::local_seconds LocalNow() { return LocalOf(Now()); }
    static std::chrono::local_seconds LocalOf(const Reading& reading) {
        return std::chrono::local_seconds(reading.utc.time_since_epoch() + reading.utcOffset);
    }

    // A fixed reading replaces the real clock until it is reset with nullopt.
    static void Override(std::optional<Reading> reading);

    // Local calendar fields to a local time; nullopt when they do not name a real date and time
    // (month 13, 30 February, hour 24, a negative minute).
    static std::optional<std::chrono::local_seconds> FromFields(int year, int month, int day, int hours,
                                                                int minutes, int seconds);
    // "2026-12-24T10:30:00"
    static std::string Format(std::chrono::local_seconds time);
    static std::optional<std::chrono::local_seconds> Parse(const std::string& text);
};
