#include "bandrule.hpp"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "console.hpp"
#include "files.hpp"
#include "log_names.hpp"
#include "log_v8.hpp"
#include "text.hpp"

namespace bandrule {

const logfile::ToolInfo info{
    .name = "bandrule",
    .version = "BANDRULE Version 1.0",
    .summary = "List the band changes of both stations of the log LOG.BIN, and the changes that come too soon "
               "after the band period before them; the same lines go to LOG.TMR.",
    .operand = "LOG",
    .options = {},
};

namespace {

using namespace logfile;

constexpr std::int32_t shortest_band_period = 600;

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
// formatting them with printf took most of the run's time.
class Line {
public:
    Line() { text_.reserve(128); }
    Line& text(std::string_view t)
    {
        text_.append(t);
        return *this;
    }
    // As printf's "%Ns": blanks on the left up to `width` characters.
    Line& right(std::string_view t, std::size_t width)
    {
        for (std::size_t i = t.size(); i < width; ++i)
            text(" ");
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
    std::string_view view() const { return text_; }

private:
    std::string text_;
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

// One pass over the records of one station. Returns the number of bytes
// after the last whole record.
std::size_t check_pass(InputFile& log, Findings& findings, Station station)
{
    std::uint64_t read_count = 0;
    std::uint64_t qso_count = 0;
    std::uint64_t change_count = 0;
    std::uint8_t current_band = 0;
    std::int32_t period_start = 0;
    std::int32_t last_time = 0;
    const std::uint8_t wanted = station == Station::other ? record_v8::other_station_flag : 0;

    skip_header_v8(log);
    QsoRecordV8 r{};
    for (;;) {
        std::size_t got = read_record_v8(log, r);
        if (got < r.size())
            return got;
        ++read_count;
        if (console::progress_due(read_count))
            console::print(console::Stream::err, "%3" PRIu64 " qso read\r", read_count);
        if ((load_u8(r, record_v8::flags) & record_v8::other_station_flag) != wanted)
            continue;

        const std::uint8_t band = load_u8(r, record_v8::band);
        const std::int32_t time = load_i32le(r, record_v8::time);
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
        const std::string_view call = get_text(r, record_v8::call);
        const std::string screen_call = console::shown(console::Stream::out, call);
        if (wrapping_sub(last_time, period_start) >= shortest_band_period) {
            period_start = last_time;
        } else {
            period_start = wrapping_add(period_start, shortest_band_period);
            if (period_start > time) {
                const Line violation = Line().text("VIOLATION: earliest start time: ").time(period_start);
                findings.both(violation.view(), violation.view());
                const Line worked_at = Line().text(" worked at ").time(time).text("\n");
                findings.both(Line().text(" ").text(screen_call).text(worked_at.view()).view(),
                              Line().text(" ").text(call).text(worked_at.view()).view());
            }
        }
        last_time = time;

        // "Band change %4u   QSO: %4u   %s:%s  %3s  %s\n" on the screen; the
        // report does not pad the band name.
        const std::string name = band_text(band);
        Line start;
        start.text("Band change ").number(change_count, 4).text("   QSO: ").number(qso_count, 4).text("   ");
        start.time(period_start).text("  ");
        Line screen = start;
        Line report = start;
        screen.right(name, 3).text("  ").text(screen_call).text("\n");
        report.text(name).text("  ").text(call).text("\n");
        findings.both(screen.view(), report.view());
    }
}

} // namespace

TimeText time_text(std::int32_t time)
{
    TimeText t{"  :  ", "  "};
    if (time == 0)
        return t;
    const std::int64_t u = static_cast<std::int64_t>(time) - time_shift_seconds;
    const std::int64_t s = ((u % 86400) + 86400) % 86400;
    auto two_digits = [](char* at, std::int64_t v) {
        at[0] = static_cast<char>('0' + v / 10);
        at[1] = static_cast<char>('0' + v % 10);
    };
    two_digits(t.clock, s / 3600);
    two_digits(t.clock + 3, s / 60 % 60);
    two_digits(t.seconds, s % 60);
    return t;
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
    OutputFile report;
    if (int error = report.create(report_name)) {
        console::print(Stream::err, "Unable to create %s\n", report_name.c_str());
        console::say_reason(Stream::err, report_name, error);
        return Outcome::failed;
    }
    Findings findings(report);

    std::size_t fragment = check_pass(log, findings, Station::other);
    if (fragment != 0)
        console::say_fragment(fragment);
    console::write(Stream::out, "\nNow again for run station\n\n");
    check_pass(log, findings, Station::run);

    log.close();
    report.close();
    return Outcome::completed;
}

} // namespace bandrule
