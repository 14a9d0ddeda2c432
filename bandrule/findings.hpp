// Where bandrule's lines go: the same lines on the screen and in the
// report, the report with CR LF line ends, and each violation to the
// picture. Internal to bandrule (and its tests).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "band_check.hpp"
#include "contest_picture.hpp"
#include "files.hpp"

namespace bandrule {

using logfile::BandChange;
using logfile::CrowdedHour;
using logfile::Station;

// "%3u qso read\r" on standard error.
void show_progress(std::uint64_t records);

class Report {
public:
    Report(logfile::OutputFile& file, std::optional<unsigned> hour_limit) : file_(file), hour_limit_(hour_limit) {}

    // The picture is told of each violation, with its line, as the station's
    // whose lines these are.
    void draw_on(logfile::ContestPicture& picture) { picture_ = &picture; }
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
    void both(std::string_view line);

    logfile::OutputFile& file_;
    std::optional<unsigned> hour_limit_;
    logfile::ContestPicture* picture_ = nullptr;
    bool screen_ = true;
    Station station_ = Station::other;
};

} // namespace bandrule
