/*
 * Puts each finished line on standard output and in the report file, and passes violations and
 * crowded hours on to the picture when one is set. band_change leads: a crowded hour goes out
 * first, then the too-soon line, then the change itself. Lines whose report form differs from the
 * screen go through line, the others through both.
 */
#include "findings.hpp"

#include <string>

#include "console.hpp"
#include "finding_lines.hpp"

namespace bandrule {

using namespace logfile;

void show_progress(std::uint64_t records)
{
    // 20,000 times for a large log: not worth printf.
    console::progress(FindingLine().number(records, 3).text(" qso read\r").view());
}

// The screen text goes out as it stands, so it must bring its own line end; both adds one.
void Report::line(std::string_view screen, std::size_t shared, std::string_view report_tail)
{
    if (screen_) [[likely]]
        console::write(console::Stream::out, screen);
    file_.write(as_bytes(screen.substr(0, shared)));
    file_.write(as_bytes(report_tail));
    file_.write(as_bytes("\r\n"));
}

void Report::both(std::string_view text)
{
    if (screen_) [[likely]]
        console::write(console::Stream::out, std::string(text) + "\n");
    file_.write(as_bytes(text));
    file_.write(as_bytes("\r\n"));
}

void Report::band_change(const BandChange& change)
{
    // Zero changes means no crowded hour is waiting to be told.
    if (change.hour_before.changes != 0)
        crowded_hour(change.hour_before);
    const bool terminal = console::is_terminal(console::Stream::out);
    if (change.too_soon) {
        const FindingLines lines = too_soon_lines(change, terminal);
        line(lines.screen.view(), lines.shared, lines.report_tail.view());
        if (picture_) [[unlikely]]
            picture_->violation(station_, change.time, change.band, lines.report());
    }
    // A change that came too soon still gets its ordinary line too.
    const FindingLines lines = band_change_lines(change, terminal);
    line(lines.screen.view(), lines.shared, lines.report_tail.view());
}

void Report::crowded_hour(const CrowdedHour& hour)
{
    const std::string text = crowded_hour_line(hour, hour_limit_.value_or(0));
    both(text);
    if (picture_)
        picture_->crowded_hour(station_, hour.time, text);
}

void Report::summary(Station station, std::uint64_t qsos, std::uint64_t changes, std::uint64_t violations)
{
    both(summary_line(station, qsos, changes, violations));
}

} // namespace bandrule
