#include "bandrule.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "console.hpp"
#include "files.hpp"
#include "log_error.hpp"
#include "log_clock.hpp"
#include "log_names.hpp"
#include "log_v8.hpp"
#include "new_file.hpp"
#include "text.hpp"
#include "sys.hpp"

namespace bandrule {

namespace {

enum OptionIndex : std::size_t { period_start_option, min_period_option, minutes_option, per_hour_option, summary_option };

constexpr logfile::OptionSpec options[] = {
    {"period-start", 0, "RULE", "when a band period starts: classic (default) or first-qso"},
    {"min-period", 0, "SECONDS", "the shortest band period, 0 to 86400 (default 600; 0: not checked)"},
    {"minutes", 0, nullptr, "compare whole minutes, as a check of a Cabrillo log does"},
    {"per-hour", 0, "N", "also report each clock hour with more than N band changes"},
    {"summary", 0, nullptr, "end each station's lines with its counts"},
};

} // namespace

const logfile::ToolInfo info{
    .name = "bandrule",
    .version = "BANDRULE Version 1.0",
    .summary = "List the band changes of both stations of the log LOG.BIN, and the changes that come too soon "
               "after the band period before them; the same lines go to LOG.TMR.",
    .operand = "LOG",
    .options = options,
    .notes = "With no option, a band period starts at the later of the last QSO on the old band\n"
             "and the old start plus 600 seconds. first-qso starts it with the first QSO on\n"
             "the new band.\n"
             "\n"
             "Examples:\n"
             "  bandrule --min-period=0 --per-hour=8 NAME     CQ World Wide, multi-two\n"
             "  bandrule --period-start=first-qso NAME        multi-single\n",
};

namespace {

using namespace logfile;

enum class Station { run, other };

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
    Line& text(std::string_view t)
    {
        // Pieces are a few bytes long: a loop the compiler can unroll for
        // the literals costs less than a call to memcpy.
        check_room(t.size());
        for (char c : t)
            buffer_[size_++] = c;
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
        return text(tt.clock).text(":").text(tt.seconds);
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

// Every finding goes to the screen, then to the report, the report with CR LF
// line ends.
class Findings {
public:
    explicit Findings(OutputFile& report) : report_(report) {}

    void both(std::string_view screen, std::string_view report)
    {
        console::write(console::Stream::out, screen);
        for (std::size_t end; (end = report.find('\n')) != std::string_view::npos; report.remove_prefix(end + 1)) {
            report_.write(as_bytes(report.substr(0, end)));
            report_.write(as_bytes("\r\n"));
        }
        report_.write(as_bytes(report));
    }

private:
    OutputFile& report_;
};

// The log's signed 32-bit times wrap in the band-period rule.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrapping_sub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The time as the pass uses it: with --minutes, cut to its whole minute of
// the log's clock (0 stays 0, no time).
constexpr std::int32_t seconds_per_minute_32 = static_cast<std::int32_t>(seconds_per_minute);

std::int32_t used_time(std::int32_t time, bool whole_minutes)
{
    if (!whole_minutes || time == 0)
        return time;
    // The shift is whole minutes, so the clock reading's seconds are those
    // of `time` itself; the subtraction wraps as in 64 bits cut to 32.
    static_assert(time_shift_seconds % seconds_per_minute == 0);
    const std::int32_t r = time % seconds_per_minute_32;
    const std::int32_t seconds = r < 0 ? r + seconds_per_minute_32 : r;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(time) - static_cast<std::uint32_t>(seconds));
}

// The clock hour a time falls in, counted from 1970-01-01 00:00.
std::int64_t hour_of(std::int32_t time)
{
    return floor_div(clock_seconds(time), seconds_per_hour);
}

// The band changes of one clock hour, for --per-hour.
class HourCount {
public:
    HourCount(std::optional<unsigned> limit, Findings& findings) : limit_(limit), findings_(findings) {}

    // A band change whose QSO has this time; returns the violations written.
    std::uint64_t change_at(std::int32_t time)
    {
        if (!limit_ || time == 0)
            return 0;
        const std::int64_t hour = hour_of(time);
        std::uint64_t violations = 0;
        if (count_ != 0 && hour != hour_)
            violations = finish();
        hour_ = hour;
        hour_time_ = time;
        ++count_;
        return violations;
    }

    // Ends the hour being counted; returns the violations written.
    std::uint64_t finish()
    {
        const std::uint64_t count = std::exchange(count_, 0);
        if (!limit_ || count <= *limit_)
            return 0;
        const ClockReading c = clock_reading(hour_time_);
        char line[128];
        std::snprintf(line, sizeof line, "VIOLATION: %" PRIu64 " band changes in the hour from %04d-%02u-%02u %02u:00:00, limit %u\n",
                      count, shown_year(c.year), c.month, c.day, c.hour, *limit_);
        findings_.both(line, line);
        return 1;
    }

private:
    std::optional<unsigned> limit_;
    Findings& findings_;
    std::int64_t hour_ = 0;
    std::int32_t hour_time_ = 0; // a time in that hour
    std::uint64_t count_ = 0;
};

// One pass over the records of one station. Returns the number of bytes
// after the last whole record.
std::size_t check_pass(InputFile& log, Findings& findings, Station station, const Rules& rules)
{
    std::uint64_t read_count = 0;
    std::uint64_t qso_count = 0;
    std::uint64_t change_count = 0;
    std::uint64_t violations = 0;
    std::uint8_t current_band = 0;
    std::int32_t period_start = 0;
    std::int32_t last_time = 0;
    const std::uint8_t wanted = station == Station::other ? record_v8::other_station_flag : 0;
    const bool first_qso = rules.period_start == Rules::PeriodStart::first_qso;
    HourCount hour(rules.per_hour, findings);

    skip_header_v8(log);
    QsoRecordV8 scratch{};
    std::size_t got = 0;
    std::uint64_t until_progress = console::progress_interval;
    for (;;) {
        // The record where it lies in the read buffer: the scan of a large
        // log must cost little more than reading it.
        const Bytes r = log.next_block(record_v8_size, scratch);
        got = r.size();
        if (got < record_v8_size)
            break;
        ++read_count;
        if (--until_progress == 0) {
            until_progress = console::progress_interval;
            // "%3u qso read\r", 20,000 times for a large log: not worth printf.
            console::write(console::Stream::err, Line().number(read_count, 3).text(" qso read\r").view());
        }
        if ((load_u8(r, record_v8::flags) & record_v8::other_station_flag) != wanted)
            continue;

        const std::uint8_t band = load_u8(r, record_v8::band);
        const std::int32_t time = used_time(load_i32le(r, record_v8::time), rules.whole_minutes);
        if (qso_count++ == 0) {
            current_band = band;
            period_start = last_time = time;
            continue;
        }
        if (band == current_band) {
            last_time = time;
            continue;
        }

        ++change_count;
        current_band = band;
        violations += hour.change_at(time);
        const std::string_view call = get_text(r, record_v8::call);
        const bool terminal = console::is_terminal(console::Stream::out);
        // D: how long the period that ends lasted, up to its last QSO
        // (classic) or up to the QSO that opens the new band (first-qso).
        const std::int32_t lasted = wrapping_sub(first_qso ? time : last_time, period_start);
        const std::int32_t earliest = wrapping_add(period_start, rules.min_period);
        bool too_soon = false;
        if (first_qso) {
            too_soon = lasted < rules.min_period;
            period_start = time;
        } else if (lasted >= rules.min_period) {
            period_start = last_time;
        } else {
            period_start = earliest;
            too_soon = earliest > time;
        }
        if (too_soon && rules.min_period != 0) {
            ++violations;
            const Line violation = Line().text("VIOLATION: earliest start time: ").time(earliest);
            findings.both(violation.view(), violation.view());
            const Line worked_at = Line().text(" worked at ").time(time).text("\n");
            findings.both(Line().text(" ").log_text(call, terminal).text(worked_at.view()).view(),
                          Line().text(" ").text(call).text(worked_at.view()).view());
        }
        last_time = time;

        // "Band change %4u   QSO: %4u   %s:%s  %3s  %s\n" on the screen; the
        // report does not pad the band name.
        const std::string name = band_text(band);
        Line screen;
        screen.text("Band change ").number(change_count, 4).text("   QSO: ").number(qso_count, 4).text("   ");
        screen.time(period_start).text("  ");
        Line report = screen;
        screen.right(name, 3).text("  ").log_text(call, terminal).text("\n");
        report.text(name).text("  ").text(call).text("\n");
        findings.both(screen.view(), report.view());
    }
    violations += hour.finish();
    if (rules.summary) {
        char line[160];
        std::snprintf(line, sizeof line, "%s station: %" PRIu64 " QSOs, %" PRIu64 " band changes, %" PRIu64 " violations\n",
                      station == Station::other ? "Other" : "Run", qso_count, change_count, violations);
        findings.both(line, line);
    }
    return got;
}

} // namespace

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

// A whole decimal number from 0 to `most`, or nothing.
std::optional<unsigned> number_in(const char* value, unsigned most)
{
    unsigned n = 0;
    const char* end = value + std::strlen(value);
    auto [at, error] = std::from_chars(value, end, n);
    if (*value == '\0' || at != end || error != std::errc() || n > most)
        return std::nullopt;
    return n;
}

} // namespace

std::optional<std::string> Bandrule::set_option(std::size_t index, const char* value)
{
    auto refused = [&](const char* wanted) {
        return "invalid value '" + std::string(value) + "' for --" + options[index].name + ": " + wanted;
    };
    switch (index) {
    case period_start_option:
        if (std::strcmp(value, "classic") == 0)
            rules_.period_start = Rules::PeriodStart::classic;
        else if (std::strcmp(value, "first-qso") == 0)
            rules_.period_start = Rules::PeriodStart::first_qso;
        else
            return refused("classic or first-qso");
        break;
    case min_period_option:
        if (std::optional<unsigned> n = number_in(value, 86400))
            rules_.min_period = static_cast<std::int32_t>(*n);
        else
            return refused("seconds from 0 to 86400");
        break;
    case minutes_option: rules_.whole_minutes = true; break;
    case per_hour_option:
        if (!(rules_.per_hour = number_in(value, 65535)))
            return refused("a number from 0 to 65535");
        break;
    case summary_option: rules_.summary = true; break;
    }
    return std::nullopt;
}

Outcome Bandrule::run(const std::optional<std::string>& argument)
{
    using console::Stream;
    if (!argument) {
        console::usage_line();
        return Outcome::usage_error;
    }
    const std::string base = log_base_name(*argument, true);
    const std::string log_name = log_file_name(base, ".BIN");
    const std::string report_name = log_file_name(base, ".TMR");

    InputFile log;
    if (int error = log.open(log_name)) {
        console::print(Stream::err, "Unable to open %s\n", log_name.c_str());
        console::say_reason(Stream::err, log_name, error);
        return Outcome::failed;
    }
    struct stat log_status {};
    if (sys::fstat(log.fd(), &log_status) != 0)
        fail_errno("examine", log_name, errno);
    // The report replaces NAME.TMR only when complete; a link there to the
    // log itself would have the report written over the log.
    Replacement report;
    const int error = same_file(report_name, log_status) ? is_the_log : report.create(report_name);
    if (error) {
        console::print(Stream::err, "Unable to create %s\n", report_name.c_str());
        console::say_reason(Stream::err, report_name, error);
        return Outcome::failed;
    }
    Findings findings(report.file());

    std::size_t fragment = check_pass(log, findings, Station::other, rules_);
    if (fragment != 0)
        console::say_fragment(fragment);
    console::write(Stream::out, "\nNow again for run station\n\n");
    check_pass(log, findings, Station::run, rules_);

    console::check_standard_output();
    report.finish(copy_mode(log_status));
    report.commit();
    sync_directory(directory_of(report_name));
    log.close();
    return Outcome::completed;
}

} // namespace bandrule
