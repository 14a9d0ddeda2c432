// What a pass over the log finds, and the lines that show it: the same lines
// on the screen and in the report, the report with CR LF line ends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "files.hpp"

namespace bandrule {

enum class Station { run, other };

// The time of day that a log's `time` stands for, as "hh:mm" and "ss";
// blanks for a time of 0, which means no time at all.
struct TimeText {
    char clock[6];
    char seconds[3];
};
TimeText time_text(std::int32_t time);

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

class Report {
public:
    Report(logfile::OutputFile& file, std::optional<unsigned> hour_limit) : file_(file), hour_limit_(hour_limit) {}

    void band_change(const BandChange& change);
    void crowded_hour(const CrowdedHour& hour);
    void summary(Station station, std::uint64_t qsos, std::uint64_t changes, std::uint64_t violations);

private:
    // A piece of a line, or a line ending in "\n".
    void both(std::string_view screen, std::string_view report);

    logfile::OutputFile& file_;
    std::optional<unsigned> hour_limit_;
};

} // namespace bandrule
