#include "findings.hpp"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "console.hpp"
#include "log_clock.hpp"
#include "log_error.hpp"
#include "log_v8.hpp"
#include "text.hpp"

namespace bandrule {

using namespace logfile;

TimeText time_text(std::int32_t time)
{
    TimeText t{"  :  ", "  "};
    if (time == 0)
        return t;
    const std::int64_t s = floor_mod(clock_seconds(time), seconds_per_day);
    auto two_digits = [](char* at, std::int64_t v) {
        at[0] = static_cast<char>('0' + v / 10);
        at[1] = static_cast<char>('0' + v % 10);
    };
    two_digits(t.clock, s / seconds_per_hour);
    two_digits(t.clock + 3, s / seconds_per_minute % 60);
    two_digits(t.seconds, s % seconds_per_minute);
    return t;
}

namespace {

// The band's name; "ALL" for 0, the number for a band that has no name.
std::string band_text(std::uint8_t band)
{
    if (band == 0)
        return "ALL";
    if (std::optional<std::string_view> name = band_name(band))
        return std::string(*name);
    return std::to_string(band);
}

// A line put together piece by piece: a long log has many findings, and
// formatting them with printf took most of the run's time. The longest line
// (20-digit counts, a 16-byte call) fits the room with much to spare.
class Line {
public:
    // The room is left as it is: the bytes beyond size_ are never read.
    Line() {}

    Line& text(std::string_view t)
    {
        check_room(t.size());
        std::memcpy(buffer_ + size_, t.data(), t.size());
        size_ += t.size();
        return *this;
    }
    // A text from the log, as the screen is to show it.
    Line& log_text(std::string_view t, bool on_terminal)
    {
        const std::size_t start = size_;
        text(t);
        if (on_terminal)
            console::mask_controls(std::span<char>(buffer_ + start, size_ - start));
        return *this;
    }
    // As printf's "%Ns": blanks on the left up to `width` characters.
    Line& right(std::string_view t, std::size_t width)
    {
        if (t.size() < width) {
            const std::size_t blanks = width - t.size();
            check_room(blanks);
            std::memset(buffer_ + size_, ' ', blanks);
            size_ += blanks;
        }
        return text(t);
    }
    // As printf's "%Nu".
    Line& number(std::uint64_t v, std::size_t width)
    {
        char digits[20];
        char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        return right({digits, static_cast<std::size_t>(end - digits)}, width);
    }
    // As "%s:%s" of `clock_text` and `seconds_text`.
    Line& time(std::int32_t t)
    {
        const TimeText tt = time_text(t);
        return text({tt.clock, sizeof tt.clock - 1}).text(":").text({tt.seconds, sizeof tt.seconds - 1});
    }
    std::string_view view() const { return {buffer_, size_}; }

private:
    void check_room(std::size_t n) const
    {
        if (n > sizeof buffer_ - size_) [[unlikely]]
            too_long();
    }
    [[noreturn, gnu::noinline, gnu::cold]] static void too_long()
    {
        throw LogError("a line of the report is longer than " + std::to_string(sizeof buffer_) + " bytes");
    }

    char buffer_[192];
    std::size_t size_ = 0;
};

Bytes as_bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

void show_progress(std::uint64_t records)
{
    // 20,000 times for a large log: not worth printf.
    console::write(console::Stream::err, Line().number(records, 3).text(" qso read\r").view());
}

void Report::both(std::string_view screen, std::string_view report)
{
    console::write(console::Stream::out, screen);
    if (!report.empty() && report.back() == '\n') {
        file_.write(as_bytes(report.substr(0, report.size() - 1)));
        file_.write(as_bytes("\r\n"));
    } else {
        file_.write(as_bytes(report));
    }
}

void Report::band_change(const BandChange& change)
{
    if (change.hour_before.changes != 0)
        crowded_hour(change.hour_before);
    const std::string_view call = get_text(change.call, Field{0, change.call.size()});
    const bool terminal = console::is_terminal(console::Stream::out);
    if (change.too_soon) {
        const Line violation = Line().text("VIOLATION: earliest start time: ").time(change.earliest);
        both(violation.view(), violation.view());
        const Line worked_at = Line().text(" worked at ").time(change.time).text("\n");
        both(Line().text(" ").log_text(call, terminal).text(worked_at.view()).view(),
             Line().text(" ").text(call).text(worked_at.view()).view());
    }

    // "Band change %4u   QSO: %4u   %s:%s  %3s  %s\n" on the screen; the
    // report does not pad the band name.
    const std::string name = band_text(change.band);
    Line screen;
    screen.text("Band change ").number(change.number, 4).text("   QSO: ").number(change.qso, 4).text("   ");
    screen.time(change.period_start).text("  ");
    Line report = screen;
    screen.right(name, 3).text("  ").log_text(call, terminal).text("\n");
    report.text(name).text("  ").text(call).text("\n");
    both(screen.view(), report.view());
}

void Report::crowded_hour(const CrowdedHour& hour)
{
    const ClockReading c = clock_reading(hour.time);
    char line[128];
    std::snprintf(line, sizeof line, "VIOLATION: %" PRIu64 " band changes in the hour from %04d-%02u-%02u %02u:00:00, limit %u\n",
                  hour.changes, shown_year(c.year), c.month, c.day, c.hour, hour_limit_.value_or(0));
    both(line, line);
}

void Report::summary(Station station, std::uint64_t qsos, std::uint64_t changes, std::uint64_t violations)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s station: %" PRIu64 " QSOs, %" PRIu64 " band changes, %" PRIu64 " violations\n",
                  station == Station::other ? "Other" : "Run", qsos, changes, violations);
    both(line, line);
}

} // namespace bandrule
