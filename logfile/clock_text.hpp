// The log's clock readings as the programs' texts show them: dates as
// YYYY-MM-DD and times of day as HH:MM:SS, or without the marks as ADIF and
// Cabrillo take them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "decimal.hpp"
#include "log_clock.hpp"

namespace logfile {

// The seconds into its day of the clock reading of a time.
inline std::uint32_t seconds_of_day(std::int32_t time)
{
    return static_cast<std::uint32_t>(floor_mod(clock_seconds(time), seconds_per_day));
}

// "HH:MM:SS" (8 bytes), or "HHMMSS" (6) without the colons, at `at`; returns
// the end.
inline char* put_time_of_day(char* at, std::uint32_t seconds, bool colons = true)
{
    put_two_digits(at, seconds / 3600);
    at += 2;
    if (colons)
        *at++ = ':';
    put_two_digits(at, seconds / 60 % 60);
    at += 2;
    if (colons)
        *at++ = ':';
    put_two_digits(at, seconds % 60);
    return at + 2;
}

inline void append_time(std::string& out, const ClockReading& c, bool colons = true)
{
    char text[8];
    const char* end = put_time_of_day(text, c.hour * 3600 + c.minute * 60 + c.second, colons);
    out.append(text, static_cast<std::size_t>(end - text));
}

inline void append_date(std::string& out, const ClockReading& c, bool dashes = true)
{
    append_fixed(out, static_cast<unsigned>(shown_year(c.year)), 4);
    if (dashes)
        out += '-';
    append_fixed(out, c.month, 2);
    if (dashes)
        out += '-';
    append_fixed(out, c.day, 2);
}

// A QSO's time as the programs' lines show it: "YYYY-MM-DD  HH:MM:SS", or
// as many blanks for a QSO without a time (0).
inline void append_date_time(std::string& out, const std::optional<ClockReading>& when)
{
    if (!when) {
        out.append(20, ' ');
        return;
    }
    append_date(out, *when);
    out += "  ";
    append_time(out, *when);
}

inline void append_date_time(std::string& out, std::int32_t time)
{
    append_date_time(out, time == 0 ? std::nullopt : std::optional<ClockReading>(clock_reading(time)));
}

} // namespace logfile
