// What a pass over the log finds, and the lines that show it: the same lines
// on the screen and in the report, the report with CR LF line ends.
// Internal to bandrule (and its tests).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "files.hpp"
#include "station.hpp"

namespace bandrule {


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

// "%3u qso read\r" on standard error.
void show_progress(std::uint64_t records);

class Picture;

class Report {
public:
    Report(logfile::OutputFile& file, std::optional<unsigned> hour_limit) : file_(file), hour_limit_(hour_limit) {}

    // The picture is told of each violation, with its line, as the station's
    // whose lines these are.
    void draw_on(Picture& picture) { picture_ = &picture; }
    // The lines go to the report only (the screen shows the picture).
    void off_screen() { screen_ = false; }
    void lines_of(Station station) { station_ = station; }
    bool screen() const { return screen_; }

    void band_change(const BandChange& change);
    void crowded_hour(const CrowdedHour& hour);
    void summary(Station station, std::uint64_t qsos, std::uint64_t changes, std::uint64_t violations);

private:
    // A line: `screen` on the screen; in the report, its first `shared`
    // bytes, then `report_tail`, then CR LF.
    void line(std::string_view screen, std::size_t shared, std::string_view report_tail);
    // A line, the same in the report but for its line end.
    void both(std::string_view screen_line);

    logfile::OutputFile& file_;
    std::optional<unsigned> hour_limit_;
    Picture* picture_ = nullptr;
    bool screen_ = true;
    Station station_ = Station::other;
};

} // namespace bandrule
