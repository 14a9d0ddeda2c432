// The check of the stations' band changes, record by record in file order.
// Internal to bandrule (and its tests).
#pragma once

#include <cstdint>
#include <optional>

#include "bytes.hpp"
#include "findings.hpp"
#include "log_clock.hpp"
#include "log_v8.hpp"

namespace bandrule {

// How the band changes are judged. The defaults are the classic check.
struct Rules {
    enum class PeriodStart {
        classic, // the later of the last QSO on the old band and the old start plus the period
        first_qso, // the first QSO on the new band
    };
    PeriodStart period_start = PeriodStart::classic;
    std::int32_t min_period = 600; // seconds; 0: no period check
    bool whole_minutes = false; // times cut to their minute first
    std::optional<unsigned> per_hour; // most band changes allowed in a clock hour
    bool summary = false; // each pass ends with its counts
};

// The time as the check uses it: with --minutes, cut to its whole minute
// of the log's clock (0 stays 0, no time).
inline std::int32_t used_time(std::int32_t time, bool whole_minutes)
{
    constexpr auto minute = static_cast<std::int32_t>(logfile::seconds_per_minute);
    if (!whole_minutes || time == 0)
        return time;
    // The shift is whole minutes, so the clock reading's seconds are those
    // of `time` itself; the subtraction wraps as in 64 bits cut to 32.
    static_assert(logfile::time_shift_seconds % logfile::seconds_per_minute == 0);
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
    explicit BandCheck(const Rules& rules) : rules_(rules) {}

    // Whole records, in file order, after `records_before` others;
    // `found(station, change)` gets each BandChange of a station that is
    // checked.
    //
    // A large log must go through at the speed of reading it: a record
    // takes one branch, and that one is taken only on a band change, which
    // the processor can predict. (The stations' QSOs are mixed in no order
    // a processor could predict: a test of the station would not be.)
    template <class Found>
    void scan(logfile::Bytes records, std::uint64_t records_before, Found&& found)
    {
        using namespace logfile;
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
    void pause(Station station) { slot_[index(station)] = &passed_over_; }
    void resume(Station station) { slot_[index(station)] = &check_[index(station)]; }

    // The end of the log for the station: its last clock hour, then its
    // summary line.
    void finish(Station station, Report& report);
    // What the check has counted of the station.
    const StationCheck& station(Station station) const { return check_[index(station)]; }

private:
    static unsigned index(Station station) { return station == Station::other ? 1 : 0; }

    // The QSO of `s`, record `record` of the log, at `time` on a new band:
    // nothing for a station's first QSO or one passed over.
    [[gnu::noinline]] std::optional<BandChange> new_band(StationCheck& s, logfile::Bytes r, std::uint64_t record,
                                                         std::uint8_t band, std::int32_t time);

    const Rules& rules_;
    StationCheck check_[2]; // the run station's, the other station's
    StationCheck passed_over_;
    StationCheck* slot_[2] = {&check_[0], &check_[1]};
};

} // namespace bandrule
