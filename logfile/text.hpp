// Texts in fields of fixed room: 8-bit characters, ended by a NUL when
// shorter than the room.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "bytes.hpp"

namespace logfile {

// The text of a field: its bytes up to the first NUL, or the whole room
// when the room holds no NUL. Never reads outside the field.
inline std::string_view get_text(Bytes block, Field field)
{
    const char* room = reinterpret_cast<const char*>(block.data() + field.offset);
    std::size_t n = 0;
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

// Two 64-bit words of bytes, `n` of them set to 0xFF from the first on.
struct Mask {
    std::uint64_t lo, hi;
};
constexpr std::uint64_t low_bytes(std::size_t n)
{
    return n >= 8 ? ~std::uint64_t{0} : n == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * n);
}
constexpr Mask first_bytes(std::size_t n)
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

} // namespace short_text

// put_text(to_block, to, get_text(from_block, from)) for rooms of at most 16
// bytes, without a loop over the bytes: the conversions do it for every
// QSO. Returns the length of the text read.
template <Field from, Field to>
inline std::size_t copy_short_text(Bytes from_block, MutableBytes to_block)
{
    static_assert(from.room <= short_text::most && to.room <= short_text::most);
    std::uint64_t src[2] = {0, 0}, dst[2] = {0, 0};
    std::memcpy(src, from_block.data() + from.offset, from.room); // the bytes behind the room read as zero
    std::memcpy(dst, to_block.data() + to.offset, to.room);
    const std::size_t n = short_text::first_zero(src[0], src[1]);
    const short_text::Mask copied = short_text::first_bytes(n < to.room ? n : to.room);
    std::uint64_t nul[2] = {0, 0};
    if (n < to.room)
        reinterpret_cast<std::uint8_t*>(nul)[n] = 0xFF;
    dst[0] = (src[0] & copied.lo) | (dst[0] & ~(copied.lo | nul[0]));
    dst[1] = (src[1] & copied.hi) | (dst[1] & ~(copied.hi | nul[1]));
    std::memcpy(to_block.data() + to.offset, dst, to.room);
    return n;
}

} // namespace logfile
