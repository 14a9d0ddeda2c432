#include "findings.hpp"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "clock_text.hpp"
#include "console.hpp"
#include "decimal.hpp"
#include "log_clock.hpp"
#include "log_error.hpp"
#include "log_v8.hpp"
#include "picture.hpp"
#include "text.hpp"

namespace bandrule {

using namespace logfile;

namespace {

// The band's name; "ALL" for 0, the number for a band that has no name.
struct BandText {
    char text[3];
    std::uint8_t size;
    std::string_view view() const { return {text, size}; }
};
constexpr std::array<BandText, 256> band_texts = [] {
    std::array<BandText, 256> texts{};
    for (std::size_t band = 0; band < texts.size(); ++band) {
        BandText& t = texts[band];
        std::string_view name = band == 0 ? "ALL" : "";
        if (std::optional<std::string_view> metres = band_name(static_cast<std::uint8_t>(band)))
            name = *metres;
        if (!name.empty()) {
            for (char c : name)
                t.text[t.size++] = c;
        } else {
            for (std::size_t rest = band, div = band >= 100 ? 100 : band >= 10 ? 10 : 1; div != 0; div /= 10) {
                t.text[t.size++] = static_cast<char>('0' + rest / div);
                rest %= div;
            }
        }
    }
    return texts;
}();

// A line put together piece by piece, into a room that holds the longest
// (20-digit counts, a 16-byte call) with much to spare. A long log has many
// findings: formatting them with printf took most of the run's time.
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
    // A text from the log (a call), control bytes as "?" where `masked`
    // (a terminal; the report, whose lines end in CR LF). Its whole room is
    // copied, whatever the length: one move instead of a loop.
    Line& log_text(Bytes field, bool masked)
    {
        using namespace short_text;
        constexpr std::size_t room = 16;
        check_room(room);
        const Words words = load<room>(field.data());
        store<room>(reinterpret_cast<std::uint8_t*>(buffer_ + size_), words);
        const std::size_t n = first_zero(words.lo, words.hi);
        if (masked)
            console::mask_controls(std::span<char>(buffer_ + size_, n));
        size_ += n;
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
        char digits[decimal_room];
        char* end = digits + sizeof digits;
        char* at = digits_before(end, v);
        return right({at, static_cast<std::size_t>(end - at)}, width);
    }
    // HH:MM:SS of the log's clock, blanks for no time.
    Line& time(std::int32_t t)
    {
        if (t == 0)
            return text("  :  :  ");
        char hhmmss[8];
        put_time_of_day(hhmmss, seconds_of_day(t));
        return text({hhmmss, sizeof hhmmss});
    }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {buffer_, size_}; }

private:
    void check_room(std::size_t n) const
    {
        if (n > sizeof buffer_ - size_) [[unlikely]]
            too_long();
    }
    [[noreturn, gnu::noinline, gnu::cold]] static void too_long()
    {
        fail("a line of the report is longer than " + decimal(sizeof buffer_) + " bytes");
    }

    char buffer_[192];
    std::size_t size_ = 0;
};

} // namespace

void show_progress(std::uint64_t records)
{
    // 20,000 times for a large log: not worth printf.
    console::progress(Line().number(records, 3).text(" qso read\r").view());
}

void Report::line(std::string_view screen, std::size_t shared, std::string_view report_tail)
{
    if (screen_) [[likely]]
        console::write(console::Stream::out, screen);
    file_.write(as_bytes(screen.substr(0, shared)));
    file_.write(as_bytes(report_tail));
    file_.write(as_bytes("\r\n"));
}

void Report::both(std::string_view screen_line)
{
    line(screen_line, screen_line.size() - 1, "");
}

void Report::band_change(const BandChange& change)
{
    if (change.hour_before.changes != 0)
        crowded_hour(change.hour_before);
    const Bytes call(change.call);
    const bool terminal = console::is_terminal(console::Stream::out);
    if (change.too_soon) {
        // "VIOLATION: earliest start time: %s:%s %s worked at %s:%s\n"
        Line screen;
        screen.text("VIOLATION: earliest start time: ").time(change.earliest).text(" ");
        const std::size_t shared = screen.size();
        screen.log_text(call, terminal).text(" worked at ").time(change.time).text("\n");
        Line report;
        report.log_text(call, true).text(" worked at ").time(change.time);
        line(screen.view(), shared, report.view());
        if (picture_) [[unlikely]]
            picture_->violation(station_, change.time, std::string(screen.view().substr(0, shared)) + std::string(report.view()));
    }

    // "Band change %4u   QSO: %4u   %s:%s  %3s  %s\n" on the screen; the
    // report does not pad the band name.
    const std::string_view name = band_texts[change.band].view();
    Line screen;
    screen.text("Band change ").number(change.number, 4).text("   QSO: ").number(change.qso, 4).text("   ");
    screen.time(change.period_start).text("  ");
    const std::size_t shared = screen.size();
    screen.right(name, 3).text("  ").log_text(call, terminal).text("\n");
    Line report;
    report.text(name).text("  ").log_text(call, true);
    line(screen.view(), shared, report.view());
}

void Report::crowded_hour(const CrowdedHour& hour)
{
    const ClockReading c = clock_reading(hour.time);
    char line[128];
    std::snprintf(line, sizeof line, "VIOLATION: %" PRIu64 " band changes in the hour from %04d-%02u-%02u %02u:00:00, limit %u\n",
                  hour.changes, shown_year(c.year), c.month, c.day, c.hour, hour_limit_.value_or(0));
    both(line);
    if (picture_)
        picture_->crowded_hour(station_, hour.time, std::string_view(line, std::strlen(line) - 1));
}

void Report::summary(Station station, std::uint64_t qsos, std::uint64_t changes, std::uint64_t violations)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s station: %" PRIu64 " QSOs, %" PRIu64 " band changes, %" PRIu64 " violations\n",
                  station == Station::other ? "Other" : "Run", qsos, changes, violations);
    both(line);
}

} // namespace bandrule
