// Where a version 7 log keeps what a version 8 log keeps: every field that
// the two versions share, as one table of pairs used in both directions.
// What differs by direction (the coded fields' tables, the QSO mode) is the
// conversion's own (convert.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "code_tables.hpp"
#include "log_v7.hpp"
#include "log_v8.hpp"
#include "text.hpp"

namespace logfile {

// How a value crosses from one version to the other.
enum class Carry {
    text, // by the text rule, within the room on each side
    number, // a little-endian number of the same width on both sides
    widened_byte, // a version 7 byte, a version 8 16-bit number with high byte 0
    digit, // version 7 holds the character '0' plus the version 8 number
    switches, // version 7 bit k is version 8 switch byte k
    time, // version 8 is version 7 plus time_shift_seconds, both modulo 2^32
    band, // the low 4 bits of version 7 `band_mode`
    words, // 16-bit numbers, as many as the smaller side holds
};

struct FieldPair {
    Field v8;
    Field v7;
    Carry carry;
};

inline constexpr std::array header_pairs{
    FieldPair{header_v8::words248, header_v7::words154, Carry::words},
    FieldPair{header_v8::word44, header_v7::word9, Carry::number},
    FieldPair{header_v8::word46, header_v7::byte11, Carry::widened_byte},
    FieldPair{header_v8::text0, header_v7::text0, Carry::text},
    FieldPair{header_v8::station_call, header_v7::station_call, Carry::text},
    FieldPair{header_v8::text80, header_v7::text34, Carry::text},
    FieldPair{header_v8::text112, header_v7::text64, Carry::text},
    FieldPair{header_v8::text176, header_v7::text104, Carry::text},
    FieldPair{header_v8::text208, header_v7::text131, Carry::text},
    FieldPair{header_v8::text216, header_v7::text134, Carry::text},
    FieldPair{header_v8::digit262, header_v7::digit290, Carry::digit},
    FieldPair{header_v8::text294, header_v7::text203, Carry::text},
    FieldPair{header_v8::text358, header_v7::text238, Carry::text},
    FieldPair{header_v8::text422, header_v7::text258, Carry::text},
    FieldPair{header_v8::text486, header_v7::text284, Carry::text},
    FieldPair{header_v8::text502, header_v7::text295, Carry::text},
    FieldPair{header_v8::text510, header_v7::text300, Carry::text},
    FieldPair{header_v8::text574, header_v7::text310, Carry::text},
    FieldPair{header_v8::text638, header_v7::text322, Carry::text},
    FieldPair{header_v8::text734, header_v7::text368, Carry::text},
    FieldPair{header_v8::text742, header_v7::text378, Carry::text},
    FieldPair{header_v8::switches264, header_v7::switch_bits196, Carry::switches},
    FieldPair{header_v8::switches272, header_v7::switch_bits197, Carry::switches},
};

// Note the crossing: `opaque34` is kept in `opaque6`, `opaque38` in `opaque2`.
inline constexpr std::array record_pairs{
    FieldPair{record_v8::call, record_v7::call, Carry::text},
    FieldPair{record_v8::text16, record_v7::text30, Carry::text},
    FieldPair{record_v8::opaque28, record_v7::opaque0, Carry::number},
    FieldPair{record_v8::opaque34, record_v7::opaque6, Carry::number},
    FieldPair{record_v8::opaque38, record_v7::opaque2, Carry::number},
    FieldPair{record_v8::time, record_v7::time, Carry::time},
    FieldPair{record_v8::flags, record_v7::flags, Carry::number},
    FieldPair{record_v8::band, record_v7::band_mode, Carry::band},
    FieldPair{record_v8::opaque46, record_v7::opaque35, Carry::widened_byte},
    FieldPair{record_v8::opaque27, record_v7::opaque36, Carry::number},
};

// A coded header field: a row number in version 8, the code in version 7.
struct CodedField {
    Field v8;
    Field v7;
    const CodeTable* up_table; // version 7 code to version 8 row
    const CodeTable* down_table; // and back
};

// In the order the converters translate them.
inline const std::array coded_fields{
    CodedField{header_v8::contest, header_v7::contest_code, &contest_table, &contest_table},
    CodedField{header_v8::mode, header_v7::mode_code, &mode_table, &mode_table},
    CodedField{header_v8::network, header_v7::network_code, &network_table, &network_table_down},
    CodedField{header_v8::category, header_v7::category_code, &category_table, &category_table},
    CodedField{header_v8::radio, header_v7::radio_code, &radio_table, &radio_table},
    CodedField{header_v8::port, header_v7::port_code, &port_table, &port_table},
};

namespace carry_detail {

constexpr auto shift = static_cast<std::uint32_t>(time_shift_seconds);

template <FieldPair p>
inline void up(Bytes v7, MutableBytes v8)
{
    if constexpr (p.carry == Carry::text && p.v8.room <= short_text::most && p.v7.room <= short_text::most) {
        copy_short_text<p.v7, p.v8>(v7, v8);
    } else if constexpr (p.carry == Carry::text) {
        put_text(v8, p.v8, get_text(v7, p.v7));
    } else if constexpr (p.carry == Carry::number) {
        static_assert(p.v8.room == p.v7.room);
        std::memcpy(v8.data() + p.v8.offset, v7.data() + p.v7.offset, p.v8.room);
    } else if constexpr (p.carry == Carry::widened_byte) {
        store_u16le(v8, p.v8, load_u8(v7, p.v7));
    } else if constexpr (p.carry == Carry::digit) {
        store_u8(v8, p.v8, static_cast<std::uint8_t>(load_u8(v7, p.v7) - digit_zero));
    } else if constexpr (p.carry == Carry::switches) {
        for (std::size_t k = 0; k < p.v8.room; ++k)
            store_u8(v8, element(p.v8, k, 1), (load_u8(v7, p.v7) >> k) & 1);
    } else if constexpr (p.carry == Carry::time) {
        store_u32le(v8, p.v8, load_u32le(v7, p.v7) + shift);
    } else if constexpr (p.carry == Carry::words) {
        for (std::size_t k = 0; k < element_count(p.v7, 2) && k < element_count(p.v8, 2); ++k)
            store_u16le(v8, element(p.v8, k, 2), load_u16le(v7, element(p.v7, k, 2)));
    } else {
        static_assert(p.carry == Carry::band);
        store_u8(v8, p.v8, record_v7::band_of(load_u8(v7, p.v7)));
    }
}

// Returns 1 for a text that was cut, else 0.
template <FieldPair p>
inline std::uint32_t down(Bytes v8, MutableBytes v7)
{
    if constexpr (p.carry == Carry::text && p.v8.room <= short_text::most && p.v7.room <= short_text::most) {
        return copy_short_text<p.v8, p.v7>(v8, v7) > p.v7.room;
    } else if constexpr (p.carry == Carry::text) {
        const std::string_view text = get_text(v8, p.v8);
        put_text(v7, p.v7, text);
        return text.size() > p.v7.room;
    } else if constexpr (p.carry == Carry::number) {
        static_assert(p.v8.room == p.v7.room);
        std::memcpy(v7.data() + p.v7.offset, v8.data() + p.v8.offset, p.v7.room);
    } else if constexpr (p.carry == Carry::widened_byte) {
        store_u8(v7, p.v7, static_cast<std::uint8_t>(load_u16le(v8, p.v8)));
    } else if constexpr (p.carry == Carry::digit) {
        store_u8(v7, p.v7, static_cast<std::uint8_t>(load_u8(v8, p.v8) + digit_zero));
    } else if constexpr (p.carry == Carry::switches) {
        unsigned bits = 0;
        for (std::size_t k = 0; k < p.v8.room; ++k)
            bits |= (load_u8(v8, element(p.v8, k, 1)) & 1u) << k;
        store_u8(v7, p.v7, static_cast<std::uint8_t>(bits));
    } else if constexpr (p.carry == Carry::time) {
        store_u32le(v7, p.v7, load_u32le(v8, p.v8) - shift);
    } else if constexpr (p.carry == Carry::words) {
        for (std::size_t k = 0; k < element_count(p.v7, 2) && k < element_count(p.v8, 2); ++k)
            store_u16le(v7, element(p.v7, k, 2), load_u16le(v8, element(p.v8, k, 2)));
    } else {
        static_assert(p.carry == Carry::band);
        store_u8(v7, p.v7, record_v7::with_band(load_u8(v7, p.v7), load_u8(v8, p.v8)));
    }
    return 0;
}

template <const auto& pairs, std::size_t... I>
inline void all_up(Bytes v7, MutableBytes v8, std::index_sequence<I...>)
{
    (up<pairs[I]>(v7, v8), ...);
}

template <const auto& pairs, std::size_t... I>
inline std::uint32_t all_down(Bytes v8, MutableBytes v7, std::index_sequence<I...>)
{
    return ((down<pairs[I]>(v8, v7) << I) | ... | 0u);
}

} // namespace carry_detail

// Writes every field of `pairs` from the version 7 block into the version 8
// block. Bytes that no pair writes, and those behind a text's NUL, keep
// their value. Each pair becomes code of its own: a record is converted a
// million times in a large log.
template <const auto& pairs>
inline void carry_up(Bytes v7, MutableBytes v8)
{
    carry_detail::all_up<pairs>(v7, v8, std::make_index_sequence<pairs.size()>{});
}

// The same, down. Returns which texts were longer than their version 7
// room and so were cut: bit k for pairs[k].
template <const auto& pairs>
inline std::uint32_t carry_down(Bytes v8, MutableBytes v7)
{
    static_assert(pairs.size() <= 32);
    return carry_detail::all_down<pairs>(v8, v7, std::make_index_sequence<pairs.size()>{});
}

} // namespace logfile
