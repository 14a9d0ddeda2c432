// The version 8 log: a 1024-byte header, then one 50-byte record per QSO.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bytes.hpp"
#include "code_tables.hpp"
#include "decimal.hpp"
#include "files.hpp"
#include "log_clock.hpp"

namespace logfile {

inline constexpr std::size_t header_v8_size = 1024;
// The first four bytes of a version 8 log's version_text: its mark.
inline constexpr std::string_view version8_mark = "ZQ 8";
inline constexpr std::size_t record_v8_size = 50;

using LogHeaderV8 = std::array<std::uint8_t, header_v8_size>;
using QsoRecordV8 = std::array<std::uint8_t, record_v8_size>;

namespace header_v8 {
inline constexpr Field text0{0, 32};
inline constexpr Field version_text{32, 12};
inline constexpr Field word44{44, 2};
inline constexpr Field word46{46, 2};
inline constexpr Field station_call{48, 32};
inline constexpr Field text80{80, 32};
inline constexpr Field text112{112, 64};
inline constexpr Field text176{176, 32};
inline constexpr Field text208{208, 8};
inline constexpr Field text216{216, 32};
inline constexpr Field words248{248, 8};
inline constexpr Field contest{256, 1};
inline constexpr Field mode{257, 1};
inline constexpr Field category{258, 1};
inline constexpr Field network{259, 1};
inline constexpr Field port{260, 1};
inline constexpr Field reserved261{261, 1};
inline constexpr Field digit262{262, 1};
inline constexpr Field radio{263, 1};
inline constexpr Field switches264{264, 8};
inline constexpr Field switches272{272, 4};
inline constexpr Field reserved276{276, 18};
inline constexpr Field text294{294, 64};
inline constexpr Field text358{358, 64};
inline constexpr Field text422{422, 64};
inline constexpr Field text486{486, 16};
inline constexpr Field text502{502, 8};
inline constexpr Field text510{510, 64};
inline constexpr Field text574{574, 64};
inline constexpr Field text638{638, 96};
inline constexpr Field text734{734, 8};
inline constexpr Field text742{742, 282};

// Every field of the header by its name, in the order of the header.
inline constexpr std::array fields{
    NamedField{"text0", text0, FieldKind::text},
    NamedField{"version_text", version_text, FieldKind::text},
    NamedField{"word44", word44, FieldKind::number},
    NamedField{"word46", word46, FieldKind::number},
    NamedField{"station_call", station_call, FieldKind::text},
    NamedField{"text80", text80, FieldKind::text},
    NamedField{"text112", text112, FieldKind::text},
    NamedField{"text176", text176, FieldKind::text},
    NamedField{"text208", text208, FieldKind::text},
    NamedField{"text216", text216, FieldKind::text},
    NamedField{"words248", words248, FieldKind::words},
    NamedField{"contest", contest, FieldKind::code, &contest_table},
    NamedField{"mode", mode, FieldKind::code, &mode_table},
    NamedField{"category", category, FieldKind::code, &category_table},
    NamedField{"network", network, FieldKind::code, &network_table},
    NamedField{"port", port, FieldKind::code, &port_table},
    NamedField{"reserved261", reserved261, FieldKind::reserved},
    NamedField{"digit262", digit262, FieldKind::number},
    NamedField{"radio", radio, FieldKind::code, &radio_table},
    NamedField{"switches264", switches264, FieldKind::switches},
    NamedField{"switches272", switches272, FieldKind::switches},
    NamedField{"reserved276", reserved276, FieldKind::reserved},
    NamedField{"text294", text294, FieldKind::text},
    NamedField{"text358", text358, FieldKind::text},
    NamedField{"text422", text422, FieldKind::text},
    NamedField{"text486", text486, FieldKind::text},
    NamedField{"text502", text502, FieldKind::text},
    NamedField{"text510", text510, FieldKind::text},
    NamedField{"text574", text574, FieldKind::text},
    NamedField{"text638", text638, FieldKind::text},
    NamedField{"text734", text734, FieldKind::text},
    NamedField{"text742", text742, FieldKind::text},
};
static_assert(covers_exactly(fields, header_v8_size));
} // namespace header_v8

namespace record_v8 {
inline constexpr Field call{0, 16};
inline constexpr Field text16{16, 8};
inline constexpr Field band{24, 1};
inline constexpr Field mode{25, 1};
inline constexpr Field flags{26, 1};
inline constexpr Field opaque27{27, 1};
inline constexpr Field opaque28{28, 2};
inline constexpr Field opaque30{30, 2};
inline constexpr Field opaque32{32, 1};
inline constexpr Field opaque33{33, 1};
inline constexpr Field opaque34{34, 4};
inline constexpr Field opaque38{38, 4};
inline constexpr Field time{42, 4};
inline constexpr Field opaque46{46, 2};
inline constexpr Field opaque48{48, 1};
inline constexpr Field pad49{49, 1};

// Every field of the record by its name, in the order of the record.
inline constexpr std::array fields{
    NamedField{"call", call, FieldKind::text},
    NamedField{"text16", text16, FieldKind::text, nullptr, "exchange"},
    NamedField{"band", band, FieldKind::number},
    NamedField{"mode", mode, FieldKind::number},
    NamedField{"flags", flags, FieldKind::number},
    NamedField{"opaque27", opaque27, FieldKind::number},
    NamedField{"opaque28", opaque28, FieldKind::number},
    NamedField{"opaque30", opaque30, FieldKind::reserved},
    NamedField{"opaque32", opaque32, FieldKind::reserved},
    NamedField{"opaque33", opaque33, FieldKind::reserved},
    NamedField{"opaque34", opaque34, FieldKind::number},
    NamedField{"opaque38", opaque38, FieldKind::number},
    NamedField{"time", time, FieldKind::number},
    NamedField{"opaque46", opaque46, FieldKind::number},
    NamedField{"opaque48", opaque48, FieldKind::reserved},
    NamedField{"pad49", pad49, FieldKind::reserved},
};
static_assert(covers_exactly(fields, record_v8_size));

// `flags` bit that marks a QSO of the log's other station.
inline constexpr std::uint8_t other_station_flag = 0x08;
} // namespace record_v8

// The QSO was made by the log's other station, not the run station.
inline bool is_other_station(Bytes record)
{
    return (load_u8(record, record_v8::flags) & record_v8::other_station_flag) != 0;
}
inline void set_other_station(MutableBytes record, bool other)
{
    const std::uint8_t flags = load_u8(record, record_v8::flags);
    store_u8(record, record_v8::flags,
             static_cast<std::uint8_t>(other ? flags | record_v8::other_station_flag : flags & ~record_v8::other_station_flag));
}

// Band numbers 1 to band_count stand for these bands, in metres.
inline constexpr std::array<std::string_view, 6> band_metres{"160", "80", "40", "20", "15", "10"};
inline constexpr std::size_t band_count = band_metres.size();

// Each band's edges in kHz, lowest and highest frequency, as the contest
// rules and Cabrillo's frequencies take them.
struct BandEdges {
    unsigned low, high;
};
inline constexpr std::array<BandEdges, band_count> band_edges_khz{{
    {1800, 2000}, {3500, 4000}, {7000, 7300}, {14000, 14350}, {21000, 21450}, {28000, 29700},
}};

// The band number of a frequency in kHz, or nothing outside the six bands.
constexpr std::optional<std::uint8_t> band_of_khz(double khz)
{
    for (std::size_t b = 0; b < band_count; ++b) {
        if (khz >= band_edges_khz[b].low && khz <= band_edges_khz[b].high)
            return static_cast<std::uint8_t>(b + 1);
    }
    return std::nullopt;
}

// The band's name in metres; nothing for a number that stands for no band.
constexpr std::optional<std::string_view> band_name(std::uint8_t band)
{
    if (band < 1 || band > band_count)
        return std::nullopt;
    return band_metres[band - 1];
}

// The band's name, or the number itself where it stands for no band.
inline void append_band(std::string& out, std::uint8_t band)
{
    if (std::optional<std::string_view> name = band_name(band))
        out += *name;
    else
        append_decimal(out, band);
}

// Each read returns the number of bytes read; bytes not read keep their value.
inline std::size_t read_header_v8(InputFile& in, LogHeaderV8& header)
{
    return in.read(header);
}

inline std::size_t read_record_v8(InputFile& in, QsoRecordV8& record)
{
    return in.read(record);
}

inline void write_header_v8(OutputFile& out, const LogHeaderV8& header)
{
    out.write(header);
}

inline void write_record_v8(OutputFile& out, const QsoRecordV8& record)
{
    out.write(record);
}

// True when the block starts its bytes 32 to 35 with "ZQ 8". Takes any block,
// so that the same test applies to a version 7 header or any file's start;
// one shorter than 36 bytes fails it.
bool is_version8(Bytes header);

} // namespace logfile
