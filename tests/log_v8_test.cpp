// The version 8 layout: the version test, texts by the text rule, the
// bands' names and edges.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>

#include "files.hpp"
#include "fs.hpp"
#include "log_v8.hpp"
#include "logs.hpp"
#include "text.hpp"

namespace {

using namespace logfile;
using testing_support::TempDir;
using testing_support::write_file;

// Only these four bytes decide: what follows them is free, even bytes that are no text, while
// another digit, small letters, a second blank or a NUL inside them make the answer false.
TEST(IsVersion8, ComparesBytes32To35WithZq8)
{
    struct Case {
        std::string version_text;
        bool expected;
    };
    const Case cases[] = {
        {"ZQ 8", true},
        {"ZQ 8.LIFT", true},
        {std::string("ZQ 8\xFF\x01", 6), true},
        {"ZQ 7", false},
        {"zq 8", false},
        {"ZQ  8", false},
        {std::string("ZQ\0" "8", 4), false},
        {"ZQ8", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version_text);
        LogHeaderV8 h{};
        // Copied raw to byte 32, so that a NUL inside the text lands in the header like any other
        // character.
        std::copy(c.version_text.begin(), c.version_text.end(), h.begin() + 32);
        EXPECT_EQ(is_version8(h), c.expected);
    }
}

TEST(LayoutV8, FieldsSitWhereTheFileHasThem)
{
    // Bytes are set by plain number and read through the layout's names, so a field that moved
    // would fail here even if reading and writing still agreed with each other.
    LogHeaderV8 h{};
    h[48] = 'K';
    h[49] = '1';
    h[256] = 7;
    EXPECT_EQ(get_text(h, header_v8::station_call), "K1");
    EXPECT_EQ(h[header_v8::contest.offset], 7);

    QsoRecordV8 r{};
    r[24] = 5;
    r[26] = 0x08;
    r[42] = 0x90; // -28784 * 65536 + ... : 0xFFFF8F90 little-endian
    r[43] = 0x8F;
    r[44] = 0xFF;
    r[45] = 0xFF;
    EXPECT_EQ(r[record_v8::band.offset], 5);
    EXPECT_EQ(r[record_v8::flags.offset] & record_v8::other_station_flag, 0x08);
    // The time is signed: 0xFFFF8F90 is 0x8F90 - 0x10000, that is 36752 - 65536 = -28784.
    EXPECT_EQ(load_i32le(r, record_v8::time), -28784);
}

TEST(ReadBlocks, ShortReadsKeepTheBytesTheyDoNotReach)
{
    TempDir dir;
    // A header, one record and a fragment of 10 bytes. The letters repeat every 26 bytes, so the
    // fragment begins with 'I' where the record begins with 'K', and the two cannot be confused.
    std::string body(1024 + 50 + 10, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('A' + i % 26);
    write_file(dir / "log", body);

    InputFile in;
    ASSERT_FALSE(in.open(AT_FDCWD, dir / "log", "log"));
    LogHeaderV8 h{};
    EXPECT_EQ(read_header_v8(in, h), 1024u);
    QsoRecordV8 r{};
    EXPECT_EQ(read_record_v8(in, r), 50u);
    QsoRecordV8 first = r;
    EXPECT_EQ(read_record_v8(in, r), 10u);
    // The short read replaces 10 bytes, and the other 40 still hold the first record. The count
    // returned is therefore the only sign that a record is incomplete.
    EXPECT_TRUE(std::equal(r.begin() + 10, r.end(), first.begin() + 10));
    EXPECT_EQ(r[0], static_cast<std::uint8_t>(body[1074]));
    EXPECT_EQ(read_record_v8(in, r), 0u);

    // Seeking works after the end has been reached, and the full read must then replace the bytes
    // left by the fragment.
    in.seek(static_cast<off_t>(header_v8_size)); // back to the first record
    EXPECT_EQ(read_record_v8(in, r), 50u);
    EXPECT_EQ(r, first);
}

TEST(ReadBlocks, ShortHeaderLeavesTheRestZero)
{
    TempDir dir;
    write_file(dir / "short", "ZQ");
    InputFile in;
    ASSERT_FALSE(in.open(AT_FDCWD, dir / "short", "short"));
    // The zeros checked below come from this initialisation, since a short read leaves the rest
    // alone. They also make the version test fail for a file that ends before byte 32.
    LogHeaderV8 h{};
    EXPECT_EQ(read_header_v8(in, h), 2u);
    EXPECT_EQ(h[0], 'Z');
    EXPECT_TRUE(std::all_of(h.begin() + 2, h.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_FALSE(is_version8(h));
}

} // namespace
