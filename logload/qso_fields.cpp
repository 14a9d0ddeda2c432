#include "qso_fields.hpp"

#include <array>

#include "code_tables.hpp"
#include "log_clock.hpp"
#include "log_v8.hpp"

namespace logload {

using namespace logfile;

namespace {

// The whole number of exactly `n` digits at `at`, or nothing.
std::optional<unsigned> digits(std::string_view text, std::size_t at, std::size_t n)
{
    if (at + n > text.size())
        return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
}

// A date of the shape "YYYY?MM?DD", with `mark` between its parts (or none).
std::optional<ClockReading> date_of(std::string_view date, char mark)
{
    const std::size_t step = mark ? 1 : 0;
    if (date.size() != 8 + 2 * step || (mark && (date[4] != mark || date[7] != mark)))
        return std::nullopt;
    const std::optional<unsigned> y = digits(date, 0, 4), m = digits(date, 4 + step, 2), d = digits(date, 6 + 2 * step, 2);
    if (!y || !m || !d)
        return std::nullopt;
    return ClockReading{*y, *m, *d, 0, 0, 0};
}

// A time of `parts` two-digit parts (2 or 3), with `mark` between them (or none).
bool add_time(ClockReading& c, std::string_view time, char mark, std::size_t parts)
{
    const std::size_t step = mark ? 1 : 0;
    if (time.size() != 2 * parts + step * (parts - 1))
        return false;
    unsigned* into[] = {&c.hour, &c.minute, &c.second};
    for (std::size_t k = 0; k < parts; ++k) {
        const std::size_t at = k * (2 + step);
        if (k > 0 && mark && time[at - 1] != mark)
            return false;
        const std::optional<unsigned> v = digits(time, at, 2);
        if (!v)
            return false;
        *into[k] = *v;
    }
    return true;
}

// A name among a few short ones, a million times over: its first letter
// picks the candidates before any comparison.
template <std::size_t N, class Name>
std::optional<std::uint8_t> numbered(std::string_view text, const std::array<Name, N>& names)
{
    for (std::size_t k = 0; k < N; ++k) {
        const std::string_view name = names[k];
        if (!text.empty() && name.front() == text.front() && name == text)
            return static_cast<std::uint8_t>(k + 1);
    }
    return std::nullopt;
}

// The mode table's codes without their trailing blanks: mode k + 1 is row k.
const auto mode_names = [] {
    std::array<std::string_view, 3> names{};
    for (std::size_t row = 0; row < names.size(); ++row)
        names[row] = *code_text(mode_table, row);
    return names;
}();

} // namespace

std::optional<std::uint8_t> band_named(std::string_view metres)
{
    return numbered(metres, band_metres);
}

std::optional<std::uint8_t> mode_named(std::string_view name)
{
    return numbered(name, mode_names);
}

std::optional<std::int32_t> time_of(std::string_view date, std::string_view time)
{
    // The shape logdump writes, a million times: the digits where they stand.
    if (date.size() == 10 && time.size() == 8 && date[4] == '-' && date[7] == '-' && time[2] == ':' && time[5] == ':') {
        const auto d = [](std::string_view t, std::size_t at) { return static_cast<unsigned>(t[at] - '0'); };
        bool digits_only = true;
        for (std::size_t at : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
            digits_only = digits_only && date[at] >= '0' && date[at] <= '9';
        for (std::size_t at : {0u, 1u, 3u, 4u, 6u, 7u})
            digits_only = digits_only && time[at] >= '0' && time[at] <= '9';
        if (!digits_only)
            return std::nullopt;
        return log_time({d(date, 0) * 1000 + d(date, 1) * 100 + d(date, 2) * 10 + d(date, 3), d(date, 5) * 10 + d(date, 6),
                         d(date, 8) * 10 + d(date, 9), d(time, 0) * 10 + d(time, 1), d(time, 3) * 10 + d(time, 4),
                         d(time, 6) * 10 + d(time, 7)});
    }
    std::optional<ClockReading> c = date_of(date, '-');
    if (!c || !add_time(*c, time, ':', 3))
        return std::nullopt;
    return log_time(*c);
}

std::optional<std::int32_t> time_of_compact(std::string_view date, std::string_view time)
{
    std::optional<ClockReading> c = date_of(date, 0);
    if (!c || !add_time(*c, time, 0, time.size() == 4 ? 2 : 3))
        return std::nullopt;
    return log_time(*c);
}

std::optional<std::int32_t> time_of_minutes(std::string_view date, std::string_view hhmm)
{
    std::optional<ClockReading> c = date_of(date, '-');
    if (!c || !add_time(*c, hhmm, 0, 2))
        return std::nullopt;
    return log_time(*c);
}

} // namespace logload
