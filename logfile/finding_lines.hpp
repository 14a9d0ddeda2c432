// The lines that tell what the band-change check finds, as bandrule prints
// them on the screen and into its report, and logscore's page shows them.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "band_check.hpp"
#include "bytes.hpp"

namespace logfile {

// A line put together piece by piece, into a room that holds the longest
// (20-digit counts, a 16-byte call) with much to spare. A long log has many
// findings: formatting them with printf took most of a run's time.
class FindingLine {
public:
    // The room is left as it is: the bytes beyond size_ are never read.
    FindingLine() {}

    FindingLine& text(std::string_view t)
    {
        check_room(t.size());
        std::memcpy(buffer_ + size_, t.data(), t.size());
        size_ += t.size();
        return *this;
    }
    // A text from the log (a call), control bytes as "?" where `masked`
    // (a terminal; the report, whose lines end in CR LF).
    FindingLine& log_text(Bytes field, bool masked);
    // As printf's "%Ns": blanks on the left up to `width` characters.
    FindingLine& right(std::string_view t, std::size_t width);
    // As printf's "%Nu".
    FindingLine& number(std::uint64_t v, std::size_t width);
    // HH:MM:SS of the log's clock, blanks for no time.
    FindingLine& time(std::int32_t t);

    std::size_t size() const { return size_; }
    std::string_view view() const { return {buffer_, size_}; }

private:
    void check_room(std::size_t n) const
    {
        if (n > sizeof buffer_ - size_) [[unlikely]]
            too_long();
    }
    [[noreturn, gnu::noinline, gnu::cold]] static void too_long();

    char buffer_[192];
    std::size_t size_ = 0;
};

// A finding's line on the screen and in the report: the report's is the
// first `shared` bytes of the screen's, then `report_tail` (the screen's
// line ends in LF, and pads the band; the report's does not).
struct FindingLines {
    FindingLine screen;
    std::size_t shared = 0;
    FindingLine report_tail;

    // The line as the report holds it, without its line end.
    std::string report() const { return std::string(screen.view().substr(0, shared)) + std::string(report_tail.view()); }
};

// "VIOLATION: earliest start time: %s %s worked at %s" of a change that
// came too soon, control bytes of the call masked on the screen where
// `terminal`.
FindingLines too_soon_lines(const BandChange& change, bool terminal);
// "Band change %4u   QSO: %4u   %s  %3s  %s".
FindingLines band_change_lines(const BandChange& change, bool terminal);
// "VIOLATION: %u band changes in the hour from %s, limit %u", without a
// line end.
std::string crowded_hour_line(const CrowdedHour& hour, unsigned limit);
// "%s station: %u QSOs, %u band changes, %u violations", without a line end.
std::string summary_line(Station station, std::uint64_t qsos, std::uint64_t changes, std::uint64_t violations);

} // namespace logfile
