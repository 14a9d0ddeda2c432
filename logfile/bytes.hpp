// Byte blocks and the little-endian numbers inside them.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace logfile {

// A field of a fixed layout: where it starts and how many bytes it owns.
struct Field {
    std::size_t offset;
    std::size_t room;
};

struct CodeTable;

// What a field holds, for the programs that show and read a log field by
// field by the fields' names.
enum class FieldKind {
    text, // by the text rule
    number, // an unsigned little-endian number as wide as the field
    code, // version 8: a row number of the field's code table; version 7: the code itself
    switches, // a byte a switch, 0 or 1
    switch_bits, // a bit a switch
    words, // 16-bit numbers side by side
    reserved, // no meaning: zero as the programs write it
};

// A row of a layout's table: a field, its name and what it holds.
struct NamedField {
    std::string_view name;
    Field field;
    FieldKind kind;
    const CodeTable* table = nullptr; // of a code
    std::string_view label = {}; // what a person calls it, where that is not its name

    constexpr std::string_view shown() const { return label.empty() ? name : label; }
};

// True when the fields follow one another without gap or overlap from
// offset 0 and together cover exactly `size` bytes.
template <std::size_t N>
constexpr bool covers_exactly(const std::array<NamedField, N>& fields, std::size_t size)
{
    std::size_t next = 0;
    for (const NamedField& f : fields) {
        if (f.field.offset != next || f.field.room == 0)
            return false;
        next += f.field.room;
    }
    return next == size;
}

// The row of a table that has the name, or nullptr.
template <std::size_t N>
constexpr const NamedField* field_named(const std::array<NamedField, N>& fields, std::string_view name)
{
    for (const NamedField& f : fields) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

// Element k of a field that holds an array of `width`-byte values.
constexpr Field element(Field array, std::size_t k, std::size_t width)
{
    return {array.offset + k * width, width};
}

// The number of `width`-byte values that a field holds.
constexpr std::size_t element_count(Field array, std::size_t width)
{
    return array.room / width;
}

using Bytes = std::span<const std::uint8_t>;
using MutableBytes = std::span<std::uint8_t>;

// A text's bytes, to be written as they are.
inline Bytes as_bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::uint8_t load_u8(Bytes b, Field f)
{
    assert(f.room == 1);
    return b[f.offset];
}

inline std::uint16_t load_u16le(Bytes b, Field f)
{
    assert(f.room == 2);
    return static_cast<std::uint16_t>(b[f.offset] | (b[f.offset + 1] << 8));
}

inline std::uint32_t load_u32le(Bytes b, Field f)
{
    assert(f.room == 4);
    const std::size_t at = f.offset;
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8)
        | (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Two's complement reading of a stored 32-bit value (well defined in C++20).
inline std::int32_t load_i32le(Bytes b, Field f)
{
    return static_cast<std::int32_t>(load_u32le(b, f));
}

// An unsigned number of the field's width: 1, 2 or 4 bytes.
inline std::uint32_t load_number(Bytes b, Field f)
{
    switch (f.room) {
    case 1: return load_u8(b, f);
    case 2: return load_u16le(b, f);
    default: return load_u32le(b, f);
    }
}

inline void store_u8(MutableBytes b, Field f, std::uint8_t v)
{
    assert(f.room == 1);
    b[f.offset] = v;
}

inline void store_u16le(MutableBytes b, Field f, std::uint16_t v)
{
    assert(f.room == 2);
    b[f.offset] = static_cast<std::uint8_t>(v);
    b[f.offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void store_u32le(MutableBytes b, Field f, std::uint32_t v)
{
    assert(f.room == 4);
    const std::size_t at = f.offset;
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    b[at + 2] = static_cast<std::uint8_t>(v >> 16);
    b[at + 3] = static_cast<std::uint8_t>(v >> 24);
}

inline void store_i32le(MutableBytes b, Field f, std::int32_t v)
{
    store_u32le(b, f, static_cast<std::uint32_t>(v));
}

// The same for storing: the number must fit the field.
inline void store_number(MutableBytes b, Field f, std::uint32_t v)
{
    switch (f.room) {
    case 1: store_u8(b, f, static_cast<std::uint8_t>(v)); break;
    case 2: store_u16le(b, f, static_cast<std::uint16_t>(v)); break;
    default: store_u32le(b, f, v); break;
    }
}

} // namespace logfile
