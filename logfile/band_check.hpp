// The check of a two-station log's band changes against the band-period
// rules, record by record in file order, and what it finds: bandrule's
// lines, and logscore's page.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "bytes.hpp"
#include "log_clock.hpp"
#include "log_v8.hpp"
#include "tool_main.hpp"

namespace logfile {

// The two stations of a log, as the checks and the pictures tell them apart.
enum class Station { run, other };

inline std::size_t station_index(Station station)
{
    return station == Station::other ? 1 : 0;
}

// How the band changes are judged. The defaults are the classic check.
struct BandRules {
    enum class PeriodStart {
        classic, // the later of the last QSO on the old band and the old start plus the period
        first_qso, // the first QSO on the new band
    };
    PeriodStart period_start = PeriodStart::classic;
    std::int32_t min_period = 600; // seconds; 0: no period check
    bool whole_minutes = false; // times cut to their minute first
    std::optional<unsigned> per_hour; // most band changes allowed in a clock hour
};

// The options that set the rules, for every program that checks them.
inline constexpr OptionSpec period_start_option{"period-start", 0, "RULE",
                                                "band periods start: classic (default), first-qso"};
inline constexpr OptionSpec min_period_option{"min-period", 0, "SECONDS",
                                              "shortest band period (default 600; 0: not checked)"};
inline constexpr OptionSpec minutes_option{"minutes", 0, nullptr, "compare whole minutes, as Cabrillo checks do"};
inline constexpr OptionSpec per_hour_option{"per-hour", 0, "N", "report hours with more than N band changes"};

// Sets the rule of one of those options (by its name) from its value: why
// the value is refused, or nothing.
std::optional<std::string> set_band_rule(BandRules& rules, std::string_view option, const char* value);

// A clock hour with more band changes than the limit; none where `changes`
// is 0.
struct CrowdedHour {
    std::uint64_t changes;
    std::int32_t time; // of a QSO in that hour
};

// A QSO on another band than the station's QSO before it, with all that
// its lines show. A plain value, kept by the thousand to be shown later:
// small.
struct BandChange {
    std::uint64_t record; // records of the log read up to and with this one
    std::uint64_t number; // of the station's band changes
    std::uint64_t qso; // of the station's QSOs
    CrowdedHour hour_before; // the clock hour that this change ends
    std::int32_t period_start; // of the new band
    std::int32_t earliest; // where the change comes too soon: the earliest start
    std::int32_t time; // of the QSO
    bool too_soon;
    std::uint8_t band;
    std::array<std::uint8_t, 16> call; // as in the record
};

// The time as the check uses it: with --minutes, cut to its whole minute
// of the log's clock (0 stays 0, no time).
inline std::int32_t used_time(std::int32_t time, bool whole_minutes)
{
    constexpr auto minute = static_cast<std::int32_t>(seconds_per_minute);
    if (!whole_minutes || time == 0)
        return time;
    // The shift is whole minutes, so the clock reading's seconds are those
    // of `time` itself; the subtraction wraps as in 64 bits cut to 32.
    static_assert(time_shift_seconds % seconds_per_minute == 0);
    const std::int32_t r = time % minute;
    const std::int32_t seconds = r < 0 ? r + minute : r;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(time) - static_cast<std::uint32_t>(seconds));
}

// The band changes of one clock hour, for --per-hour.
class HourCount {
public:
    // A band change whose QSO has this time; gives the hour it ends, if
    // that hour had more than `limit` changes.
    CrowdedHour change_at(std::int32_t time, unsigned limit);
    // Ends the hour being counted.
    CrowdedHour finish(unsigned limit);

private:
    std::int64_t hour_ = 0;
    std::int32_t hour_time_ = 0; // a time in that hour
    std::uint64_t count_ = 0;
};

// Where one station's check stands.
struct StationCheck {
    // Before the first QSO, a band that no record can have.
    static constexpr std::uint32_t no_band = 0x100;

    std::uint32_t band = no_band;
    std::int32_t last_time = 0;
    std::uint64_t qsos = 0;
    std::int32_t period_start = 0;
    std::uint64_t changes = 0;
    std::uint64_t violations = 0;
    HourCount hour;
};

// Both stations' checks in one scan of the records: each station's QSOs are
// judged among themselves, in file order.
class BandCheck {
public:
    explicit BandCheck(const BandRules& rules) : rules_(rules) {}

    // Whole records, in file order, after `records_before` others;
    // `found(station, change)` gets each BandChange of a station that is
    // checked.
    //
    // A large log must go through at the speed of reading it: a record
    // takes one branch, and that one is taken only on a band change, which
    // the processor can predict. (The stations' QSOs are mixed in no order
    // a processor could predict: a test of the station would not be.)
    template <class Found>
    void scan(Bytes records, std::uint64_t records_before, Found&& found)
    {
        const bool whole_minutes = rules_.whole_minutes;
        std::uint64_t record = records_before;
        for (std::size_t at = 0; at < records.size(); at += record_v8_size) {
            const Bytes r = records.subspan(at, record_v8_size);
            ++record;
            static_assert(record_v8::other_station_flag == 1 << 3);
            const unsigned station = (load_u8(r, record_v8::flags) >> 3) & 1;
            const std::uint8_t band = load_u8(r, record_v8::band);
            const std::int32_t time = used_time(load_i32le(r, record_v8::time), whole_minutes);
            StationCheck& s = *slot_[station];
            ++s.qsos;
            if (band != s.band) [[unlikely]] {
                if (std::optional<BandChange> c = new_band(s, r, record, band, time))
                    found(station == 1 ? Station::other : Station::run, *c);
                s.band = band;
            }
            s.last_time = time;
        }
    }

    // From here on the station's records are passed over; its check stays
    // where it is.
    void pause(Station station) { slot_[station_index(station)] = &passed_over_; }
    void resume(Station station) { slot_[station_index(station)] = &check_[station_index(station)]; }

    // The end of the log for the station: its last clock hour, where it had
    // too many band changes (a violation, counted).
    CrowdedHour finish(Station station);
    // What the check has counted of the station.
    const StationCheck& station(Station station) const { return check_[station_index(station)]; }

private:
    // The QSO of `s`, record `record` of the log, at `time` on a new band:
    // nothing for a station's first QSO or one passed over.
    [[gnu::noinline]] std::optional<BandChange> new_band(StationCheck& s, Bytes r, std::uint64_t record,
                                                         std::uint8_t band, std::int32_t time);

    const BandRules& rules_;
    StationCheck check_[2]; // the run station's, the other station's
    StationCheck passed_over_;
    StationCheck* slot_[2] = {&check_[0], &check_[1]};
};

} // namespace logfile
