/*
 * Converts between a log's 32-bit time and calendar fields with integer arithmetic alone. Both
 * directions use the same day offset and era length, so a change to one must be matched in the
 * other. clock_reading accepts every input, while log_time checks its fields first and the range
 * of the result last.
 */
#include "log_clock.hpp"

#include <cstdint>

namespace logfile {

ClockReading clock_reading(std::int32_t time)
{
    const std::int64_t u = clock_seconds(time);
    // Flooring keeps the second of the day from going negative: time 0 gives u = -25200, day -1
    // and second 61200, which is 1969-12-31 17:00:00.
    const std::int64_t days = floor_div(u, seconds_per_day);
    const std::int64_t s = floor_mod(u, seconds_per_day);

    // Civil date of a day count (days since 1970-01-01), in eras of 400
    // years that begin on March 1st so that leap days come last.
    const std::int64_t z = days + 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing, so the result stays within 0 to 399: the era's last
    // day, 146096, becomes 145999 and gives 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. Day 306 gives mp 10, which is January, and day 1.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2);
    return {year,
            static_cast<unsigned>(month),
            static_cast<unsigned>(day),
            static_cast<unsigned>(s / seconds_per_hour),
            static_cast<unsigned>(s / seconds_per_minute % 60),
            static_cast<unsigned>(s % seconds_per_minute)};
}

std::optional<std::int32_t> log_time(const ClockReading& c)
{
    static constexpr unsigned month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (c.year % 4 == 0 && c.year % 100 != 0) || c.year % 400 == 0;
    // The month is tested before it indexes the table.
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > month_days[c.month - 1] ||
        (c.month == 2 && c.day == 29 && !leap) || c.hour > 23 || c.minute > 59 || c.second > 59)
        return std::nullopt;
    // Days since 1970-01-01 of a civil date, in eras of 400 years that begin
    // on March 1st, as clock_reading counts them.
    const std::int64_t y = c.year - (c.month <= 2);
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = c.month > 2 ? c.month - 3 : c.month + 9;
    const std::int64_t doy = (153 * mp + 2) / 5 + c.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = era * 146097 + doe - 719468;
    const std::int64_t t = days * seconds_per_day + c.hour * seconds_per_hour + c.minute * seconds_per_minute +
        c.second + time_shift_seconds;
    // The sum is made in 64 bits, so the range can be tested before narrowing.
    if (t < INT32_MIN || t > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(t);
}

int shown_year(std::int64_t year)
{
    return static_cast<int>(year < 0 ? 0 : year > 9999 ? 9999 : year);
}

} // namespace logfile
