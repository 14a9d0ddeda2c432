// The contest at a glance, as an SVG 1.1 picture: each station's QSOs per
// clock hour, stacked by band; each station's stays on the bands and its
// band changes over time; and every violation of the rules marked in red,
// with the line bandrule printed for it. Its size grows with the hours and
// the band changes, not with the QSOs. Internal to bandrule (and its tests).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "station.hpp"

namespace bandrule {

class Picture {
public:
    // A QSO of a station, in log order.
    void qso(Station station, std::uint8_t band, std::int32_t time);
    // A band change that came too soon, with the line that tells of it.
    void violation(Station station, std::int32_t time, std::string_view line);
    // A clock hour with more band changes than the rules allow.
    void crowded_hour(Station station, std::int32_t time, std::string_view line);

    // What the title line tells.
    struct Totals {
        std::string call; // the station's own, as the header holds it
        std::string contest;
        std::uint64_t qsos;
        std::array<std::uint64_t, 2> changes; // the run station's, the other station's
        std::array<std::uint64_t, 2> violations;
    };
    // The whole picture.
    void write(const Totals& totals, std::string& out) const;

private:
    // The log's clock hour of a time: hours since 1970-01-01 00:00.
    static std::int64_t hour_of(std::int32_t time);

    struct Stay {
        std::uint8_t band;
        std::int32_t first, last;
    };
    struct Mark {
        std::int32_t time;
        std::string line;
    };
    struct StationPart {
        std::vector<Stay> stays;
        std::vector<Mark> violations;
        std::vector<Mark> crowded;
    };

    // QSOs of each hour, by station and band (1 to 6; other bands are not drawn).
    std::map<std::int64_t, std::array<std::array<std::uint32_t, 7>, 2>> hours_;
    std::array<StationPart, 2> stations_;
};

} // namespace bandrule
