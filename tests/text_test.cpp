// Texts in fields of fixed room: the text rule, the matcher of a call,
// the short texts' copies.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "log_v8.hpp"
#include "logs.hpp"
#include "text.hpp"

namespace {

using namespace logfile;
using testing_support::bytes_of;

TEST(GetText, EndsAtFirstNulOrAtEndOfRoom)
{
    struct Case {
        const char* what;
        // Cases with a NUL inside give their length explicitly, since a string built from a plain
        // literal would stop there.
        std::string call_room; // the 16 bytes of `call`, padded with NUL
        std::string expected;
    };
    const Case cases[] = {
        {"short call", std::string("W1AW\0XYZ", 8), "W1AW"},
        {"empty call", std::string("\0W1AW", 5), ""},
        {"16 characters fill the room", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"bytes of 8 bits", std::string("\xC4\xD6\x7F\x01", 4), std::string("\xC4\xD6\x7F\x01", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QsoRecordV8 r{};
        // A reader that runs past the 16 bytes would pick up z's instead of happening on a NUL.
        std::fill(r.begin(), r.end(), 'z'); // `text16` and beyond hold no NUL either
        std::string room = c.call_room;
        room.resize(16, '\0');
        std::copy(room.begin(), room.end(), r.begin());
        EXPECT_EQ(get_text(r, record_v8::call), c.expected);
        EXPECT_TRUE(TextMatcher(c.expected).matches(r, record_v8::call));
        // Near misses: one character too many, the first half, a fixed call and a text longer than
        // the room. For the empty call, "W1AW" is what lies behind the NUL and must not match;
        // where a candidate equals the expected text it is skipped.
        for (std::string other : {c.expected + "X", c.expected.substr(0, c.expected.size() / 2), std::string("W1AW"),
                                  std::string(17, 'z')}) {
            if (other != c.expected) {
                EXPECT_FALSE(TextMatcher(other).matches(r, record_v8::call)) << other;
            }
        }
    }
}

// The text read eight bytes at a time ends where a byte at a time ends it,
// for every room and every place of the first NUL, with the bytes that a
// word's arithmetic could take for one (0x01 after a NUL, 0x80) about it.
TEST(GetText, EveryRoomAndEveryFirstNul)
{
    for (std::size_t room = 1; room <= 20; ++room) {
        for (std::size_t nul = 0; nul <= room; ++nul) {
            for (const std::uint8_t around : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
                std::vector<std::uint8_t> block(room + 8, around);
                if (nul < room)
                    block[nul] = 0;
                const std::string_view text = get_text(block, Field{4, room});
                std::size_t expected = 0;
                while (expected < room && block[4 + expected] != 0)
                    ++expected;
                EXPECT_EQ(text.size(), expected) << room << " " << nul << " " << int(around);
                EXPECT_EQ(static_cast<const void*>(text.data()), static_cast<const void*>(block.data() + 4));
            }
        }
    }
}

TEST(PutText, WritesTextAndNulOrCutsAtRoomNeverOutsideTheField)
{
    struct Case {
        const char* what;
        std::string text;
        // Dashes lie outside the field and stars inside it, so "--AB\0*****--" shows both that the
        // five bytes after the NUL kept their value and that the neighbours were not touched.
        std::string expected_block; // 8-byte room at offset 2 of a 12-byte block
    };
    const Case cases[] = {
        {"shorter: text, NUL, rest untouched", "AB", std::string("--AB\0*****--", 12)},
        {"empty: a NUL only", "", std::string("--\0*******--", 12)},
        {"one short of the room", "ABCDEFG", std::string("--ABCDEFG\0--", 12)},
        {"exactly the room: no NUL", "ABCDEFGH", "--ABCDEFGH--"},
        {"longer: cut at the room", "ABCDEFGHIJK", "--ABCDEFGH--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<std::uint8_t, 12> block{};
        std::fill(block.begin(), block.end(), '-');
        std::fill(block.begin() + 2, block.begin() + 10, '*');
        put_text(block, Field{2, 8}, c.text);
        EXPECT_EQ(bytes_of(block), c.expected_block);
    }
}

// The word-wise copy of the conversions against the plain text rule, for
// every length of text and rooms on both sides of a word's size, the bytes
// around and behind the text all different.
template <std::size_t from_room, std::size_t to_room>
void expect_copy_as_text_rule()
{
    // The offsets differ and are odd, so neither field starts on a word boundary. The largest
    // rooms end at 3 + 16 = 19 and 5 + 16 = 21, within the 24 bytes.
    constexpr Field from{3, from_room}, to{5, to_room};
    for (std::size_t length = 0; length <= from_room; ++length) {
        std::array<std::uint8_t, 24> source{}, expected{}, copied{};
        for (std::size_t i = 0; i < source.size(); ++i) {
            // Source bytes run from 0x41 to 0x58 and target bytes from 0x61 to 0x78. No value
            // occurs twice or is NUL, so a misplaced byte cannot pass for the right one.
            source[i] = static_cast<std::uint8_t>(0x41 + i);
            expected[i] = copied[i] = static_cast<std::uint8_t>(0x61 + i);
        }
        // At full length no NUL is written, and the text has to end at the room although a non-NUL
        // byte follows.
        if (length < from_room)
            source[from.offset + length] = 0;
        put_text(expected, to, get_text(source, from));
        // The returned length is that of the source text even when the target cuts it: from 9 to
        // 3, a text of 9 returns 9 and stores 3 bytes.
        const std::size_t n = copy_short_text<from, to>(source, copied);
        SCOPED_TRACE(std::to_string(from_room) + " to " + std::to_string(to_room) + ", text of " + std::to_string(length));
        EXPECT_EQ(n, length);
        EXPECT_EQ(bytes_of(copied), bytes_of(expected));
    }
}

TEST(CopyShortText, AsTheTextRuleForEveryRoomAndLength)
{
    // The pairs cover a larger, a smaller and an equal target, with rooms below, at and above 8
    // bytes; each call tries every length from 0 to the full source room.
    expect_copy_as_text_rule<16, 14>();
    expect_copy_as_text_rule<14, 16>();
    expect_copy_as_text_rule<16, 16>();
    expect_copy_as_text_rule<8, 5>();
    expect_copy_as_text_rule<5, 8>();
    expect_copy_as_text_rule<9, 3>();
    expect_copy_as_text_rule<3, 9>();
    expect_copy_as_text_rule<4, 7>();
    expect_copy_as_text_rule<1, 15>();
    expect_copy_as_text_rule<15, 1>();
    expect_copy_as_text_rule<8, 8>();
}

} // namespace
