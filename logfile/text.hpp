// Texts in fields of fixed room: 8-bit characters, ended by a NUL when
// shorter than the room.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "bytes.hpp"

namespace logfile {

// The longest line of a text that a program reads (a Cabrillo file, a
// header file, ADIF's data, a JSON string): a longer one is a problem,
// told with its line and never held whole.
inline constexpr std::size_t longest_text_line = 64 * 1024;

// The text of a field: its bytes up to the first NUL, or the whole room
// when the room holds no NUL. Never reads outside the field.
// The text without the blanks (spaces, tabs, line ends) around it.
inline std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Eight bytes at a time, where a byte loop's branches would go wrong as
// often as the texts' lengths change (a million calls of a log).
inline std::string_view get_text(Bytes block, Field field)
{
    const char* room = reinterpret_cast<const char*>(block.data() + field.offset);
    std::size_t n = 0;
    for (; n + 8 <= field.room; n += 8) {
        std::uint64_t word;
        std::memcpy(&word, room + n, 8);
        // A bit at the top of each byte that is 0 (the first such is exact).
        const std::uint64_t zeros = (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
        if (zeros != 0) {
            static_assert(std::endian::native == std::endian::little, "the bytes in memory order");
            return {room, n + static_cast<std::size_t>(std::countr_zero(zeros)) / 8};
        }
    }
    while (n < field.room && room[n] != '\0')
        ++n;
    return {room, n};
}

// get_text(block, field) == text for one text and a field of 16 bytes (a
// QSO's call), tried on a million records in a large log: two masked 64-bit
// comparisons in place of a search for the NUL and a call to memcmp.
class TextMatcher {
public:
    static constexpr std::size_t room = 16;

    explicit TextMatcher(std::string_view text)
    {
        never_ = text.size() > room;
        const std::size_t compared = text.size() < room ? text.size() + 1 : room; // the NUL too
        std::uint8_t pattern[room] = {}, mask[room] = {};
        for (std::size_t i = 0; i < compared && !never_; ++i) {
            pattern[i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
            mask[i] = 0xFF;
        }
        std::memcpy(pattern_, pattern, room);
        std::memcpy(mask_, mask, room);
    }

    // True when the text of the 16-byte field at `field.offset` is the text.
    bool matches(Bytes block, Field field) const
    {
        std::uint64_t value[2];
        std::memcpy(value, block.data() + field.offset, room);
        return !never_ && ((value[0] ^ pattern_[0]) & mask_[0]) == 0 && ((value[1] ^ pattern_[1]) & mask_[1]) == 0;
    }

private:
    std::uint64_t pattern_[2];
    std::uint64_t mask_[2];
    bool never_;
};

// Writes `text` at the start of the field: when it is shorter than the room,
// its bytes and one NUL; otherwise its first room-many bytes and no NUL.
// The bytes of the field behind the NUL, and everything outside the field,
// are left as they are.
inline void put_text(MutableBytes block, Field field, std::string_view text)
{
    std::uint8_t* room = block.data() + field.offset;
    const std::size_t n = text.size() < field.room ? text.size() : field.room;
    for (std::size_t i = 0; i < n; ++i)
        room[i] = static_cast<std::uint8_t>(text[i]);
    if (n < field.room)
        room[n] = 0;
}

namespace short_text {

inline constexpr std::size_t most = 16;

// Sixteen bytes as two 64-bit words, the first byte lowest.
struct Words {
    std::uint64_t lo, hi;
};
constexpr std::uint64_t low_bytes(std::size_t n)
{
    return n >= 8 ? ~std::uint64_t{0} : n == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * n);
}
// A mask of the first `n` bytes of sixteen: each of them 0xFF.
constexpr Words first_bytes(std::size_t n)
{
    return {low_bytes(n), n > 8 ? low_bytes(n - 8) : 0};
}

// The index of the first zero byte of the 16 bytes, or 16.
inline std::size_t first_zero(std::uint64_t lo, std::uint64_t hi)
{
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    // The lowest flagged byte is the first zero byte.
    const std::uint64_t zero_lo = (lo - ones) & ~lo & highs, zero_hi = (hi - ones) & ~hi & highs;
    if (zero_lo)
        return static_cast<std::size_t>(__builtin_ctzll(zero_lo)) / 8;
    if (zero_hi)
        return 8 + static_cast<std::size_t>(__builtin_ctzll(zero_hi)) / 8;
    return most;
}

// The `room` bytes at `p` as two little-endian words, zero behind them, and
// back. Each is a few loads or stores of whole words, overlapping inside the
// room and never touching a byte outside it: a word put together in memory
// and read back at once would wait for the pieces to get there.
template <std::size_t room>
inline Words load(const std::uint8_t* p)
{
    static_assert(room >= 1 && room <= most);
    std::uint64_t lo = 0, hi = 0;
    if constexpr (room >= 8) {
        std::memcpy(&lo, p, 8);
        if constexpr (room > 8) {
            std::memcpy(&hi, p + room - 8, 8);
            hi >>= 8 * (most - room); // the bytes it shares with `lo` go
        }
    } else if constexpr (room >= 4) {
        std::uint32_t first = 0, last = 0;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + room - 4, 4);
        lo = first | std::uint64_t{last} << 8 * (room - 4);
    } else {
        for (std::size_t i = 0; i < room; ++i)
            lo |= std::uint64_t{p[i]} << 8 * i;
    }
    return {lo, hi};
}

template <std::size_t room>
inline void store(std::uint8_t* p, Words words)
{
    static_assert(room >= 1 && room <= most);
    if constexpr (room >= 8) {
        std::memcpy(p, &words.lo, 8);
        if constexpr (room == most) {
            std::memcpy(p + 8, &words.hi, 8);
        } else if constexpr (room > 8) {
            const std::uint64_t last = words.hi << 8 * (most - room) | words.lo >> 8 * (room - 8);
            std::memcpy(p + room - 8, &last, 8);
        }
    } else if constexpr (room >= 4) {
        const auto first = static_cast<std::uint32_t>(words.lo);
        const auto last = static_cast<std::uint32_t>(words.lo >> 8 * (room - 4));
        std::memcpy(p + room - 4, &last, 4);
        std::memcpy(p, &first, 4);
    } else {
        for (std::size_t i = 0; i < room; ++i)
            p[i] = static_cast<std::uint8_t>(words.lo >> 8 * i);
    }
}

} // namespace short_text

// put_text(to_block, to, get_text(from_block, from)) for rooms of at most 16
// bytes, without a loop over the bytes: the conversions do it for every
// QSO. Returns the length of the text read.
template <Field from, Field to>
inline std::size_t copy_short_text(Bytes from_block, MutableBytes to_block)
{
    using namespace short_text;
    static_assert(from.room <= most && to.room <= most);
    const Words src = load<from.room>(from_block.data() + from.offset);
    const Words dst = load<to.room>(to_block.data() + to.offset);
    const std::size_t n = first_zero(src.lo, src.hi);
    // The text and its NUL, as far as the room goes: behind the source's
    // room its words read as zero, so the NUL is there for a text that
    // fills the source's room and not the other's.
    const Words copied = first_bytes(n < to.room ? n + 1 : to.room);
    store<to.room>(to_block.data() + to.offset,
                   {(src.lo & copied.lo) | (dst.lo & ~copied.lo), (src.hi & copied.hi) | (dst.hi & ~copied.hi)});
    return n;
}

// A byte of a log's text as a line shows it: a control byte as "?" (and
// the C1 controls 0x80 to 0x9F too where `c1_as_controls`), a byte from
// 0x80 as its Latin-1 character in UTF-8.
inline void append_shown_byte(std::string& out, char ch, bool c1_as_controls)
{
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || (c1_as_controls && c >= 0x80 && c <= 0x9F)) {
        out += '?';
    } else if (c >= 0x80) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += ch;
    }
}

} // namespace logfile
