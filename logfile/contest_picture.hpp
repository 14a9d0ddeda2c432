// The contest at a glance, as an SVG 1.1 picture: each station's QSOs per
// clock hour, stacked by band (the other station's hatched); each station's
// stays on the bands and its band changes over time, on a grid of hours and
// days; and every violation of the rules marked in red, with the line the
// check printed for it. Its size grows with the hours drawn and the band
// changes, not with the QSOs, and at most 14 days are drawn. bandrule
// writes it as a file, logscore into its page.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "band_check.hpp"
#include "log_v8.hpp"

namespace logfile {

class ContestPicture {
public:
    // A QSO of a station, in log order.
    void qso(Station station, std::uint8_t band, std::int32_t time);
    // A band change to `band` that came too soon, with the line that tells of it.
    void violation(Station station, std::int32_t time, std::uint8_t band, std::string_view line);
    // A clock hour with more band changes than the rules allow.
    void crowded_hour(Station station, std::int32_t time, std::string_view line);

    // What the title lines tell.
    struct Totals {
        std::string call; // the station's own, as the header holds it
        std::string contest;
        std::uint64_t qsos;
        std::array<std::uint64_t, 2> changes; // the run station's, the other station's
        std::array<std::uint64_t, 2> violations;
    };
    // The whole picture; as a file of its own with the XML declaration, or
    // without it to stand in a page.
    void write(const Totals& totals, std::string& out, bool file_of_its_own = true) const;

    // QSOs of each clock hour (hours since 1970-01-01 00:00 of the log's
    // clock), by station and band: 1 to 6, and 0 for any other band.
    using HourCounts = std::array<std::array<std::uint32_t, band_count + 1>, 2>;
    const std::map<std::int64_t, HourCounts>& hours() const { return hours_; }
    static std::int64_t hour_of(std::int32_t time);

    // At most this many hours are drawn: the 14 days that hold most QSOs.
    static constexpr std::int64_t most_hours = 14 * 24;

private:
    struct Stay {
        std::uint8_t band;
        std::int32_t first, last;
    };
    struct Mark {
        std::int32_t time;
        std::uint8_t band; // 0 for an hour's mark
        std::string line;
    };
    struct StationPart {
        std::vector<Stay> stays;
        std::vector<Mark> violations;
        std::vector<Mark> crowded;
    };
    // The hours drawn, [first, last), and the QSOs with a time outside them.
    struct Span {
        std::int64_t first = 0, last = 0;
        std::uint64_t outside = 0;
    };
    Span span() const;

    std::map<std::int64_t, HourCounts> hours_;
    std::array<StationPart, 2> stations_;
};

} // namespace logfile
