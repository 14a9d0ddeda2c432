// The clock that a log's times read: a version 8 `time` t stands for the
// instant t - 25200 seconds after 1970-01-01 00:00:00 of that clock, with no
// leap seconds and no time zone, on the proleptic Gregorian calendar.
#pragma once

#include <cstdint>
#include <optional>

namespace logfile {

// Version 8 times stand for the clock reading this many seconds earlier.
inline constexpr std::int32_t time_shift_seconds = 25200;

inline constexpr std::int64_t seconds_per_day = 86400;
inline constexpr std::int64_t seconds_per_hour = 3600;
inline constexpr std::int64_t seconds_per_minute = 60;

struct ClockReading {
    std::int64_t year;
    unsigned month; // 1 to 12
    unsigned day; // 1 to 31
    unsigned hour, minute, second;
};

// Seconds since 1970-01-01 00:00:00 of the log's clock.
constexpr std::int64_t clock_seconds(std::int32_t time)
{
    return static_cast<std::int64_t>(time) - time_shift_seconds;
}

// Floored division, as the clock's days and hours need for times before 1970.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b)
{
    return a - floor_div(a, b) * b;
}

ClockReading clock_reading(std::int32_t time);

// clock_reading for the QSOs of a log in turn: the date of a day is worked
// out once for all the QSOs of that day.
class ClockReader {
public:
    ClockReading reading(std::int32_t time)
    {
        const std::int64_t u = clock_seconds(time);
        const std::int64_t day = floor_div(u, seconds_per_day);
        if (day != day_) {
            date_ = clock_reading(time);
            day_ = day;
        }
        const auto s = static_cast<unsigned>(u - day * seconds_per_day);
        ClockReading c = date_;
        c.hour = s / 3600;
        c.minute = s / 60 % 60;
        c.second = s % 60;
        return c;
    }

private:
    std::int64_t day_ = INT64_MIN;
    ClockReading date_{};
};

// The version 8 `time` of a clock reading, the inverse of clock_reading;
// nothing for a reading that is no real date and time (a 31st of April, an
// hour 24) or that a 32-bit time cannot hold.
std::optional<std::int32_t> log_time(const ClockReading& c);

// The year as a text shows it: four digits, years outside 0 to 9999 clamped.
int shown_year(std::int64_t year);

} // namespace logfile
