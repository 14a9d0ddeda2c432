#include "log_clock.hpp"

namespace logfile {

ClockReading clock_reading(std::int32_t time)
{
    const std::int64_t u = clock_seconds(time);
    const std::int64_t days = floor_div(u, seconds_per_day);
    const std::int64_t s = floor_mod(u, seconds_per_day);

    // Civil date of a day count (days since 1970-01-01), in eras of 400
    // years that begin on March 1st so that leap days come last.
    const std::int64_t z = days + 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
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

int shown_year(std::int64_t year)
{
    return static_cast<int>(year < 0 ? 0 : year > 9999 ? 9999 : year);
}

} // namespace logfile
