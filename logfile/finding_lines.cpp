/*
 * Puts together the text for what the band-change check finds. The functions chain calls on a
 * FindingLine, each of which checks the room and appends to its fixed buffer. Lines that go to
 * both screen and report are formatted once up to `shared`, and only the differing tail is built
 * twice. Band names come from a table computed at compile time, while the hour and summary lines
 * go through snprintf.
 */
#include "finding_lines.hpp"

#include <cinttypes>
#include <cstdio>
#include <optional>

#include "clock_text.hpp"
#include "console.hpp"
#include "decimal.hpp"
#include "log_clock.hpp"
#include "log_error.hpp"
#include "log_v8.hpp"
#include "text.hpp"

namespace logfile {

namespace {

// The band's name; "ALL" for 0, the number for a band that has no name.
struct BandText {
    // Three characters hold the largest number, 255, without a terminator, so the text must be
    // read through `size`. A longer band name would stop the build, as a write out of bounds is
    // not allowed in a constant expression.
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
            // div starts at the place of the highest digit, so there are no leading zeros: 205
            // starts at 100 and gives 2, 0 and 5.
            for (std::size_t rest = band, div = band >= 100 ? 100 : band >= 10 ? 10 : 1; div != 0; div /= 10) {
                t.text[t.size++] = static_cast<char>('0' + rest / div);
                rest %= div;
            }
        }
    }
    return texts;
}();

} // namespace

// Its whole room is copied, whatever the length: one move instead of a loop.
FindingLine& FindingLine::log_text(Bytes field, bool masked)
{
    using namespace short_text;
    constexpr std::size_t room = 16;
    // Sixteen bytes must be free even for a short call, since the copy always writes that many.
    check_room(room);
    const Words words = load<room>(field.data());
    store<room>(reinterpret_cast<std::uint8_t*>(buffer_ + size_), words);
    const std::size_t n = first_zero(words.lo, words.hi);
    if (masked)
        console::mask_controls(std::span<char>(buffer_ + size_, n));
    // Only the text before the first zero counts; the next piece overwrites the rest of what was
    // copied.
    size_ += n;
    return *this;
}

// A text wider than `width` is kept whole, not cut.
FindingLine& FindingLine::right(std::string_view t, std::size_t width)
{
    if (t.size() < width) {
        const std::size_t blanks = width - t.size();
        check_room(blanks);
        std::memset(buffer_ + size_, ' ', blanks);
        size_ += blanks;
    }
    return text(t);
}

FindingLine& FindingLine::number(std::uint64_t v, std::size_t width)
{
    // The digits are written backwards from the end of the array, so their count is end - at. 42
    // in a width of 4 gets two blanks before it.
    char digits[decimal_room];
    char* end = digits + sizeof digits;
    char* at = digits_before(end, v);
    return right({at, static_cast<std::size_t>(end - at)}, width);
}

FindingLine& FindingLine::time(std::int32_t t)
{
    // Zero stands for no time; the text has eight characters like a real one, which keeps the
    // columns aligned.
    if (t == 0)
        return text("  :  :  ");
    char hhmmss[8];
    put_time_of_day(hhmmss, seconds_of_day(t));
    return text({hhmmss, sizeof hhmmss});
}

void FindingLine::too_long()
{
    fail("a line of the report is longer than " + decimal(sizeof buffer_) + " bytes");
}

FindingLines too_soon_lines(const BandChange& change, bool terminal)
{
    const Bytes call(change.call);
    FindingLines lines;
    lines.screen.text("VIOLATION: earliest start time: ").time(change.earliest).text(" ");
    // Taken before the call, which the report always masks but the screen only on a terminal.
    lines.shared = lines.screen.size();
    lines.screen.log_text(call, terminal).text(" worked at ").time(change.time).text("\n");
    lines.report_tail.log_text(call, true).text(" worked at ").time(change.time);
    return lines;
}

FindingLines band_change_lines(const BandChange& change, bool terminal)
{
    const Bytes call(change.call);
    const std::string_view name = band_texts[change.band].view();
    FindingLines lines;
    lines.screen.text("Band change ").number(change.number, 4).text("   QSO: ").number(change.qso, 4).text("   ");
    lines.screen.time(change.period_start).text("  ");
    // Taken before the band: a two-character name gets a blank in front on the screen and none in
    // the report.
    lines.shared = lines.screen.size();
    lines.screen.right(name, 3).text("  ").log_text(call, terminal).text("\n");
    lines.report_tail.text(name).text("  ").log_text(call, true);
    return lines;
}

std::string crowded_hour_line(const CrowdedHour& hour, unsigned limit)
{
    const ClockReading c = clock_reading(hour.time);
    char line[128];
    // Only the hour of the reading is printed; the minutes and seconds are fixed zeros. snprintf
    // would cut an overlong line rather than write past the array.
    std::snprintf(line, sizeof line, "VIOLATION: %" PRIu64 " band changes in the hour from %04d-%02u-%02u %02u:00:00, limit %u",
                  hour.changes, shown_year(c.year), c.month, c.day, c.hour, limit);
    return line;
}

std::string summary_line(Station station, std::uint64_t qsos, std::uint64_t changes, std::uint64_t violations)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s station: %" PRIu64 " QSOs, %" PRIu64 " band changes, %" PRIu64 " violations",
                  station == Station::other ? "Other" : "Run", qsos, changes, violations);
    return line;
}

} // namespace logfile
