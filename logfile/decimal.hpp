// Whole numbers as the programs write them: decimal digits, two at a time
// from a table, since a long log's report writes hundreds of thousands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace logfile {

namespace decimal_detail {

// "00" to "99".
inline constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

} // namespace decimal_detail

// The most digits a 64-bit number has.
inline constexpr std::size_t decimal_room = 20;

// The two digits of a number below 100, at `at`.
inline void put_two_digits(char* at, unsigned v)
{
    std::memcpy(at, &decimal_detail::digit_pairs[2 * v], 2);
}

// Writes the digits of `n` so that they end just before `end`; returns
// where they begin (at most decimal_room bytes before `end`).
inline char* digits_before(char* end, std::uint64_t n)
{
    char* at = end;
    while (n >= 100) {
        at -= 2;
        put_two_digits(at, static_cast<unsigned>(n % 100));
        n /= 100;
    }
    if (n >= 10) {
        at -= 2;
        put_two_digits(at, static_cast<unsigned>(n));
    } else {
        *--at = static_cast<char>('0' + n);
    }
    return at;
}

// The digits of `n`, appended; with `width`, blanks before them up to that
// many characters, as printf's "%Nu".
inline void append_decimal(std::string& out, std::uint64_t n, std::size_t width = 0)
{
    char digits[decimal_room];
    char* end = digits + sizeof digits;
    char* begin = digits_before(end, n);
    const auto count = static_cast<std::size_t>(end - begin);
    if (width > count)
        out.append(width - count, ' ');
    out.append(begin, count);
}

// The digits of `n`, as a text of their own (a message's number).
inline std::string decimal(std::uint64_t n)
{
    std::string out;
    append_decimal(out, n);
    return out;
}

// Exactly `width` digits of a number that has no more, zeros in front.
inline void append_fixed(std::string& out, unsigned n, std::size_t width)
{
    char digits[decimal_room];
    for (std::size_t i = width; i-- > 0; n /= 10)
        digits[i] = static_cast<char>('0' + n % 10);
    out.append(digits, width);
}

} // namespace logfile
