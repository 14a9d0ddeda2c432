/*
 * Reads the fields of one log record into a QsoValues and turns modes, stations and texts into
 * output text; the call and text16 are views into the record, so its bytes must outlive the
 * result.
 */
#include "qso_values.hpp"

#include "decimal.hpp"
#include "log_v8.hpp"
#include "text.hpp"

namespace logfile {

QsoValues qso_values(std::uint64_t position, Bytes record)
{
    ClockReader clock;
    return qso_values(position, record, clock);
}

QsoValues qso_values(std::uint64_t position, Bytes record, ClockReader& clock)
{
    const std::int32_t time = load_i32le(record, record_v8::time);
    QsoValues v{position,
                std::nullopt,
                load_u8(record, record_v8::band),
                load_u8(record, record_v8::mode),
                is_other_station(record),
                get_text(record, record_v8::call),
                get_text(record, record_v8::text16)};
    // Only 0 leaves `when` empty; a negative time still goes to the reader.
    if (time != 0)
        v.when = clock.reading(time);
    return v;
}

std::optional<std::string_view> mode_name(std::uint8_t mode)
{
    // Mode 0 has no row: less 1, the cast below would wrap it to 255.
    if (mode < 1)
        return std::nullopt;
    return code_text(mode_table, static_cast<std::uint8_t>(mode - 1));
}

void append_mode(std::string& out, std::uint8_t mode)
{
    if (std::optional<std::string_view> name = mode_name(mode))
        out += *name;
    else
        append_decimal(out, mode);
}

void append_ascii(std::string& out, std::string_view text)
{
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        out += c >= 32 && c <= 126 ? ch : '?';
    }
}

std::string_view station_text(bool other_station)
{
    return other_station ? "other" : "run";
}

} // namespace logfile
