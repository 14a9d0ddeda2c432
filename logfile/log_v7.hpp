// The version 7 log: a 398-byte header, then one 37-byte record per QSO.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bytes.hpp"
#include "code_tables.hpp"

namespace logfile {

// The end of the last field: text378 starts at 378 and takes 20 bytes. LogHeaderV7 takes its
// length from this.
inline constexpr std::size_t header_v7_size = 398;
// The end of opaque36, one byte at 36. A record is a plain byte array, so no padding comes between
// its fields.
inline constexpr std::size_t record_v7_size = 37;

using LogHeaderV7 = std::array<std::uint8_t, header_v7_size>;
using QsoRecordV7 = std::array<std::uint8_t, record_v7_size>;

namespace header_v7 {
// A field is given as its first byte and its length, and each begins where the one before ends: 0
// and 9 here put word9 at 9. Changing a length moves every later offset.
inline constexpr Field text0{0, 9};
inline constexpr Field word9{9, 2};
inline constexpr Field byte11{11, 1};
// Reserved bytes are fields too, so that the list below has no gap between byte11 and
// station_call.
inline constexpr Field spare12{12, 8};
inline constexpr Field station_call{20, 14};
// The number in such a name is the field's offset, so a field that moves needs a new name as well.
inline constexpr Field text34{34, 30};
inline constexpr Field text64{64, 40};
inline constexpr Field text104{104, 27};
inline constexpr Field text131{131, 3};
inline constexpr Field text134{134, 20};
inline constexpr Field words154{154, 8};
// Five code fields run from here without a gap up to byte 196, with widths of 5, 4, 3, 4 and 18.
// In the list below each is paired with a table of its own, so the pairing must follow when one is
// changed.
inline constexpr Field contest_code{162, 5};
inline constexpr Field mode_code{167, 4};
inline constexpr Field category_code{171, 3};
inline constexpr Field network_code{174, 4};
inline constexpr Field radio_code{178, 18};
// The two switch bytes are separate one-byte fields, not one number of two bytes, so byte order
// plays no part in them.
inline constexpr Field switch_bits196{196, 1};
inline constexpr Field switch_bits197{197, 1};
inline constexpr Field port_code{198, 5};
inline constexpr Field text203{203, 35};
inline constexpr Field text238{238, 20};
inline constexpr Field text258{258, 26};
inline constexpr Field text284{284, 6};
// Holds a character and not a value: a byte of 0x37 less digit_zero, 0x30, is 7.
inline constexpr Field digit290{290, 1};
inline constexpr Field spare291{291, 4};
inline constexpr Field text295{295, 5};
inline constexpr Field text300{300, 10};
inline constexpr Field text310{310, 12};
inline constexpr Field text322{322, 46};
inline constexpr Field text368{368, 10};
inline constexpr Field text378{378, 20};

// Every field of the header by its name, in the order of the header.
inline constexpr std::array fields{
    NamedField{"text0", text0, FieldKind::text},
    NamedField{"word9", word9, FieldKind::number},
    NamedField{"byte11", byte11, FieldKind::number},
    NamedField{"spare12", spare12, FieldKind::reserved},
    NamedField{"station_call", station_call, FieldKind::text},
    NamedField{"text34", text34, FieldKind::text},
    NamedField{"text64", text64, FieldKind::text},
    NamedField{"text104", text104, FieldKind::text},
    NamedField{"text131", text131, FieldKind::text},
    NamedField{"text134", text134, FieldKind::text},
    NamedField{"words154", words154, FieldKind::words},
    NamedField{"contest_code", contest_code, FieldKind::code, &contest_table},
    NamedField{"mode_code", mode_code, FieldKind::code, &mode_table},
    NamedField{"category_code", category_code, FieldKind::code, &category_table},
    NamedField{"network_code", network_code, FieldKind::code, &network_table},
    NamedField{"radio_code", radio_code, FieldKind::code, &radio_table},
    NamedField{"switch_bits196", switch_bits196, FieldKind::switch_bits},
    NamedField{"switch_bits197", switch_bits197, FieldKind::switch_bits},
    NamedField{"port_code", port_code, FieldKind::code, &port_table},
    NamedField{"text203", text203, FieldKind::text},
    NamedField{"text238", text238, FieldKind::text},
    NamedField{"text258", text258, FieldKind::text},
    NamedField{"text284", text284, FieldKind::text},
    NamedField{"digit290", digit290, FieldKind::number},
    NamedField{"spare291", spare291, FieldKind::reserved},
    NamedField{"text295", text295, FieldKind::text},
    NamedField{"text300", text300, FieldKind::text},
    NamedField{"text310", text310, FieldKind::text},
    NamedField{"text322", text322, FieldKind::text},
    NamedField{"text368", text368, FieldKind::text},
    NamedField{"text378", text378, FieldKind::text},
};
// Stops the build when the list does not pass for the header's size. Only listed fields are looked
// at, so a new Field must be added to the list as well.
static_assert(covers_exactly(fields, header_v7_size));
} // namespace header_v7

namespace record_v7 {
// The three opaque fields at the start fill bytes 0 to 9 and are listed as numbers of 2, 4 and 4
// bytes.
inline constexpr Field opaque0{0, 2};
inline constexpr Field opaque2{2, 4};
inline constexpr Field opaque6{6, 4};
// Starts at byte 10, which is no multiple of four, so it has to be read byte by byte or copied
// out, not through a pointer to a 32-bit integer.
inline constexpr Field time{10, 4};
inline constexpr Field flags{14, 1};
inline constexpr Field band_mode{15, 1}; // band in the low 4 bits, mode in the high 4
// As wide as the header's station_call, 14 bytes.
inline constexpr Field call{16, 14};
inline constexpr Field text30{30, 5};
inline constexpr Field opaque35{35, 1};
inline constexpr Field opaque36{36, 1};

// Every field of the record by its name, in the order of the record.
inline constexpr std::array fields{
    NamedField{"opaque0", opaque0, FieldKind::number},
    NamedField{"opaque2", opaque2, FieldKind::number},
    NamedField{"opaque6", opaque6, FieldKind::number},
    NamedField{"time", time, FieldKind::number},
    NamedField{"flags", flags, FieldKind::number},
    NamedField{"band_mode", band_mode, FieldKind::number},
    NamedField{"call", call, FieldKind::text},
    NamedField{"text30", text30, FieldKind::text},
    NamedField{"opaque35", opaque35, FieldKind::number},
    NamedField{"opaque36", opaque36, FieldKind::number},
};
// The same check for the record, whose widths add up to 37.
static_assert(covers_exactly(fields, record_v7_size));

// `band_mode` holds two 4-bit numbers.
inline constexpr unsigned nibble_bits = 4;
// Covers the low half of the byte; the setters also apply it to the new value, so that one too
// large cannot spill into the other half.
inline constexpr std::uint8_t nibble_mask = 0x0F;
constexpr std::uint8_t band_of(std::uint8_t packed)
{
    // A packed byte of 0x53 gives band 3.
    return packed & nibble_mask;
}
constexpr std::uint8_t mode_of(std::uint8_t packed)
{
    // The shift of an unsigned byte brings in zeros, so no mask is needed: 0x53 gives mode 5.
    return static_cast<std::uint8_t>(packed >> nibble_bits);
}
// `band_mode` with one of its numbers set to the low 4 bits of a value.
constexpr std::uint8_t with_band(std::uint8_t packed, std::uint8_t band)
{
    // The mode half is kept and the band is cut to 4 bits: 0x53 with band 0x12 gives 0x52. The
    // cast drops the high bits that ~ sets once the mask is promoted to int.
    return static_cast<std::uint8_t>((packed & ~nibble_mask) | (band & nibble_mask));
}
constexpr std::uint8_t with_mode(std::uint8_t packed, std::uint8_t mode)
{
    // The mode is masked before the shift, and the band half is kept: 0x53 with mode 0x1A gives
    // 0xA3.
    return static_cast<std::uint8_t>((packed & nibble_mask) | ((mode & nibble_mask) << nibble_bits));
}
} // namespace record_v7

// `digit290` holds the character of a digit, version 8 `digit262` its value.
inline constexpr std::uint8_t digit_zero = '0';

} // namespace logfile
