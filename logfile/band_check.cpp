/*
 * Judges band changes as scan meets them: new_band measures the period that ends and sets the
 * start of the next, while HourCount tallies changes by clock hour. Both results add to the
 * station's violations, so one change can add two: for coming too soon and for closing a crowded
 * hour. An hour is reported when a change in another hour arrives, so the last one comes out
 * through finish, after the final record.
 */
#include "band_check.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

namespace logfile {

namespace {

// A whole decimal number from 0 to `most`, or nothing.
std::optional<unsigned> number_in(const char* value, unsigned most)
{
    unsigned n = 0;
    const char* end = value + std::strlen(value);
    auto [at, error] = std::from_chars(value, end, n);
    // from_chars stops at the first character that is no digit, so "12x" leaves `at` short of the
    // end.
    if (*value == '\0' || at != end || error != std::errc() || n > most)
        return std::nullopt;
    return n;
}

// The log's signed 32-bit times wrap in the band-period rule.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrapping_sub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The clock hour a time falls in, counted from 1970-01-01 00:00.
std::int64_t hour_of(std::int32_t time)
{
    // Floored, so that a clock reading of -1 falls in hour -1 and not in hour 0.
    return floor_div(clock_seconds(time), seconds_per_hour);
}

} // namespace

std::optional<std::string> set_band_rule(BandRules& rules, std::string_view option, const char* value)
{
    auto refused = [&](const char* wanted) {
        return "invalid value '" + std::string(value) + "' for --" + std::string(option) + ": " + wanted;
    };
    if (option == period_start_option.name) {
        if (std::strcmp(value, "classic") == 0)
            rules.period_start = BandRules::PeriodStart::classic;
        else if (std::strcmp(value, "first-qso") == 0)
            rules.period_start = BandRules::PeriodStart::first_qso;
        else
            return refused("classic or first-qso");
    } else if (option == min_period_option.name) {
        if (std::optional<unsigned> n = number_in(value, 86400))
            rules.min_period = static_cast<std::int32_t>(*n);
        else
            return refused("seconds from 0 to 86400");
    } else if (option == minutes_option.name) {
        rules.whole_minutes = true;
    } else if (option == per_hour_option.name) {
        // The test is for presence, so 0 is a valid limit; a refused number leaves the limit
        // unset.
        if (!(rules.per_hour = number_in(value, 65535)))
            return refused("a number from 0 to 65535");
    }
    return std::nullopt;
}

CrowdedHour HourCount::change_at(std::int32_t time, unsigned limit)
{
    // Without a time the change neither counts nor ends the hour.
    if (time == 0)
        return {};
    const std::int64_t hour = hour_of(time);
    CrowdedHour ended{};
    if (count_ != 0 && hour != hour_)
        ended = finish(limit);
    hour_ = hour;
    hour_time_ = time;
    ++count_;
    return ended;
}

CrowdedHour HourCount::finish(unsigned limit)
{
    const std::uint64_t count = std::exchange(count_, 0);
    if (count <= limit)
        return {};
    return CrowdedHour{count, hour_time_};
}

std::optional<BandChange> BandCheck::new_band(StationCheck& s, Bytes r, std::uint64_t record, std::uint8_t band,
                                              std::int32_t time)
{
    if (&s == &passed_over_)
        return std::nullopt;
    // scan has already counted this QSO, so 1 is the station's first: it opens a period but
    // changes no band.
    if (s.qsos == 1) {
        s.period_start = time;
        return std::nullopt;
    }
    BandChange c{};
    c.record = record;
    c.number = ++s.changes;
    c.qso = s.qsos;
    if (rules_.per_hour) {
        c.hour_before = s.hour.change_at(time, *rules_.per_hour);
        s.violations += c.hour_before.changes != 0;
    }
    c.time = time;
    c.band = band;
    const std::uint8_t* call = r.data() + record_v8::call.offset;
    std::copy(call, call + record_v8::call.room, c.call.begin());

    const bool first_qso = rules_.period_start == BandRules::PeriodStart::first_qso;
    // D: how long the period that ends lasted, up to its last QSO
    // (classic) or up to the QSO that opens the new band (first-qso).
    const std::int32_t lasted = wrapping_sub(first_qso ? time : s.last_time, s.period_start);
    c.earliest = wrapping_add(s.period_start, rules_.min_period);
    bool too_soon = false;
    // Say a period of 600 began at 1000, the old band's last QSO was at 1300 and this one is at
    // 1500. First-qso finds 500 < 600, too soon, and starts at 1500; classic finds 300 < 600,
    // starts at 1600 and calls it too soon as 1600 > 1500.
    if (first_qso) {
        too_soon = lasted < rules_.min_period;
        s.period_start = time;
    } else if (lasted >= rules_.min_period) {
        s.period_start = s.last_time;
    } else {
        s.period_start = c.earliest;
        too_soon = c.earliest > time;
    }
    // With a period of 0, times running backwards could still set too_soon, so it is masked here.
    c.too_soon = too_soon && rules_.min_period != 0;
    s.violations += c.too_soon;
    c.period_start = s.period_start;
    return c;
}

CrowdedHour BandCheck::finish(Station station)
{
    StationCheck& s = check_[station_index(station)];
    if (!rules_.per_hour)
        return {};
    // Taken from check_, not slot_, so a paused station's hour is ended too; a second call finds a
    // count of 0 and adds nothing.
    const CrowdedHour last = s.hour.finish(*rules_.per_hour);
    s.violations += last.changes != 0;
    return last;
}

} // namespace logfile
