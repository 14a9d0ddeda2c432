/*
 * Carries the fields of a pair table between a version 7 and a version 8 block at run time, one
 * switch case for each way of carrying. The downward case undoes the upward one, as far as the
 * narrower version 7 field can hold the value.
 */
#include "version_map.hpp"

#include <cstring>

#include "text.hpp"

namespace logfile {

namespace {

// Unsigned, so that adding it on the way up and subtracting it on the way down wrap modulo 2^32
// and cancel out.
constexpr auto shift = static_cast<std::uint32_t>(time_shift_seconds);

void copy_number(Bytes from, Field from_field, MutableBytes to, Field to_field)
{
    // The copy takes its length from the target, so a wider target would read past the source
    // field.
    assert(from_field.room == to_field.room);
    std::memcpy(to.data() + to_field.offset, from.data() + from_field.offset, to_field.room);
}

} // namespace

void carry_up(std::span<const FieldPair> pairs, Bytes v7, MutableBytes v8)
{
    for (const FieldPair& p : pairs) {
        switch (p.carry) {
        case Carry::text: put_text(v8, p.v8, get_text(v7, p.v7)); break;
        case Carry::number: copy_number(v7, p.v7, v8, p.v8); break;
        case Carry::widened_byte: store_u16le(v8, p.v8, load_u8(v7, p.v7)); break;
        case Carry::digit: store_u8(v8, p.v8, static_cast<std::uint8_t>(load_u8(v7, p.v7) - digit_zero)); break;
        case Carry::switches:
            // Bit k becomes byte k: 0x05 sets bytes 0 and 2 to 1 and the others to 0.
            for (std::size_t k = 0; k < p.v8.room; ++k)
                store_u8(v8, element(p.v8, k, 1), (load_u8(v7, p.v7) >> k) & 1);
            break;
        case Carry::time: store_u32le(v8, p.v8, load_u32le(v7, p.v7) + shift); break;
        case Carry::band: store_u8(v8, p.v8, record_v7::band_of(load_u8(v7, p.v7))); break;
        }
    }
}

// Returns how many texts were longer than their version 7 room.
unsigned carry_down(std::span<const FieldPair> pairs, Bytes v8, MutableBytes v7)
{
    unsigned cut = 0;
    for (const FieldPair& p : pairs) {
        switch (p.carry) {
        case Carry::text: {
            const std::string_view text = get_text(v8, p.v8);
            cut += text.size() > p.v7.room;
            put_text(v7, p.v7, text);
            break;
        }
        case Carry::number: copy_number(v8, p.v8, v7, p.v7); break;
        case Carry::widened_byte: store_u8(v7, p.v7, static_cast<std::uint8_t>(load_u16le(v8, p.v8))); break;
        case Carry::digit: store_u8(v7, p.v7, static_cast<std::uint8_t>(load_u8(v8, p.v8) + digit_zero)); break;
        case Carry::switches: {
            unsigned bits = 0;
            // Only bit 0 of each switch byte counts, so a byte of 2 goes down as off.
            for (std::size_t k = 0; k < p.v8.room; ++k)
                bits |= (load_u8(v8, element(p.v8, k, 1)) & 1u) << k;
            store_u8(v7, p.v7, static_cast<std::uint8_t>(bits));
            break;
        }
        case Carry::time: store_u32le(v7, p.v7, load_u32le(v8, p.v8) - shift); break;
        // The old byte is read back because the band fills only its low 4 bits.
        case Carry::band: store_u8(v7, p.v7, record_v7::with_band(load_u8(v7, p.v7), load_u8(v8, p.v8))); break;
        }
    }
    return cut;
}

} // namespace logfile
