// sink: a version 8 log made version 7 in place, field by field, the cut
// texts and replaced modes said, and what it refuses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fs.hpp"
#include "log_v7.hpp"
#include "log_v8.hpp"
#include "logs.hpp"
#include "process.hpp"
#include "programs.hpp"
#include "text.hpp"

namespace {

using namespace logfile;
using namespace testing_support;

// A version 8 header with every field set, texts longer than their version 7
// rooms among them.
LogHeaderV8 full_header_v8()
{
    // Bytes that no line below sets stay 0. full_header_v7() spells out the answer to this header,
    // so the two change together, and full_header_cut with them when a text comes to fit its
    // version 7 room or stops fitting.
    LogHeaderV8 h{};
    put_text(h, header_v8::text0, "0123456789AB"); // more than the room of 9
    put_text(h, header_v8::version_text, "ZQ 8.10");
    store_u16le(h, header_v8::word44, 0x1234);
    // Only the low byte has a place in version 7: 0x0105 arrives as 0x05 in byte11.
    store_u16le(h, header_v8::word46, 0x0105);
    put_text(h, header_v8::station_call, "K9ZQ");
    put_text(h, header_v8::text80, "A. OPERATOR");
    put_text(h, header_v8::text112, "123 ANTENNA ROAD");
    put_text(h, header_v8::text176, "SPRINGFIELD");
    put_text(h, header_v8::text208, "IL");
    put_text(h, header_v8::text216, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"); // more than 20
    for (std::uint16_t k = 0; k < 4; ++k)
        store_u16le(h, element(header_v8::words248, k, 2), static_cast<std::uint16_t>(0x1111 * (k + 1)));
    h[header_v8::contest.offset] = 2;
    h[header_v8::mode.offset] = 0;
    h[header_v8::category.offset] = 5;
    h[header_v8::network.offset] = 3;
    h[header_v8::port.offset] = 1;
    // Nothing in full_header_v7() answers to this byte, so a stray copy of it would show as a
    // difference.
    h[header_v8::reserved261.offset] = 0x99;
    // The number is added to '0' with no limit at 9, so 10 gives ':', the character after '9'.
    h[header_v8::digit262.offset] = 10;
    h[header_v8::radio.offset] = 13;
    // The lowest bit of each byte becomes one switch bit, the first byte giving bit 0. The first
    // eight set bits 0, 3 and 7, which is 0x89: 2 counts as off, 3 as on. The last four set bits 0
    // and 2, which is 0x05.
    const std::uint8_t switches[12] = {1, 2, 0, 3, 0, 0, 0, 1, /* 272: */ 1, 0, 1, 0};
    // One copy of 12 bytes fills switches264 and runs on into the four of switches272, which must
    // follow directly.
    std::copy(std::begin(switches), std::end(switches), h.begin() + header_v8::switches264.offset);
    put_text(h, header_v8::text294, "K9ZQ W9XYZ");
    put_text(h, header_v8::text358, "SECTION");
    put_text(h, header_v8::text422, "CLUB");
    put_text(h, header_v8::text486, "ZONE04 AND MORE"); // more than 6
    put_text(h, header_v8::text502, "ABCDE");
    put_text(h, header_v8::text510, "text510");
    put_text(h, header_v8::text574, "text574");
    put_text(h, header_v8::text638, "a longer text of forty-six characters at most");
    put_text(h, header_v8::text734, "ABCDEFGH");
    put_text(h, header_v8::text742, "more than twenty characters here, up to the end");
    return h;
}

// The version 7 header SINK makes of it.
LogHeaderV7 full_header_v7()
{
    LogHeaderV7 h{};
    // A text that fills its room has no NUL after it: these 9 characters end right before word9,
    // and the 20 of text134 right before words154.
    put_text(h, header_v7::text0, "012345678");
    store_u16le(h, header_v7::word9, 0x1234);
    h[header_v7::byte11.offset] = 0x05;
    put_text(h, header_v7::station_call, "K9ZQ");
    put_text(h, header_v7::text34, "A. OPERATOR");
    put_text(h, header_v7::text64, "123 ANTENNA ROAD");
    put_text(h, header_v7::text104, "SPRINGFIELD");
    put_text(h, header_v7::text131, "IL");
    put_text(h, header_v7::text134, "ABCDEFGHIJKLMNOPQRST");
    for (std::uint16_t k = 0; k < 4; ++k)
        store_u16le(h, element(header_v7::words154, k, 2), static_cast<std::uint16_t>(0x1111 * (k + 1)));
    // Trailing blanks are part of a code: "WPX" without its blank would fail the byte comparison.
    put_text(h, header_v7::contest_code, "WPX ");
    put_text(h, header_v7::mode_code, "CW  ");
    put_text(h, header_v7::category_code, "QRP");
    put_text(h, header_v7::network_code, "REMO");
    put_text(h, header_v7::radio_code, "FT1000");
    h[header_v7::switch_bits196.offset] = 0x89;
    h[header_v7::switch_bits197.offset] = 0x05;
    put_text(h, header_v7::port_code, "COM1 ");
    put_text(h, header_v7::text203, "K9ZQ W9XYZ");
    put_text(h, header_v7::text238, "SECTION");
    put_text(h, header_v7::text258, "CLUB");
    put_text(h, header_v7::text284, "ZONE04");
    h[header_v7::digit290.offset] = ':';
    put_text(h, header_v7::text295, "ABCDE");
    put_text(h, header_v7::text300, "text510");
    put_text(h, header_v7::text310, "text574");
    put_text(h, header_v7::text322, "a longer text of forty-six characters at most");
    put_text(h, header_v7::text368, "ABCDEFGH");
    put_text(h, header_v7::text378, "more than twenty cha");
    return h;
}

RunResult sink_in(const TempDir& dir, const std::string& log)
{
    // The log is mylog.bin but the argument is only "mylog": the program supplies the extension.
    // Running inside the directory keeps paths out of the messages that the tests compare.
    write_file(dir / "mylog.bin", log);
    return run_program(program_path("sink"), {"mylog"}, {.cwd = dir.path()});
}

const std::string banner = "SINK Version 1.01\n";
// Ends the messages of a run that converted the log; a refused log gets neither line.
const std::string replaced = "Modified file in mylog.bin\nOriginal file in mylog.old\n";

// The line after the final count for texts longer than version 7 holds.
std::string cut(unsigned texts, const std::string& fields)
{
    // `texts` has to equal the sum of the counts in `fields`: a 4 goes with four fields of 1 each.
    return "WARNING: " + std::to_string(texts) + " texts were cut to fit version 7 (" + fields + ")\n";
}

// The full header's four long texts.
const std::string full_header_cut = cut(4, "text0 1, text216 1, text486 1, text742 1");

// Converts logs that hold a header and no records. Each case starts from the two full headers,
// changes some version 8 fields and the version 7 fields that must follow, and compares whole
// files, so a write that spills into a neighbouring field fails too.
TEST(Sink, HeaderFieldByField)
{
    struct Case {
        const char* what;
        std::function<void(LogHeaderV8&)> v8;
        std::function<void(LogHeaderV7&)> v7; // what changes against the full header
        std::string warnings;
        // A case that leaves this out expects all four long texts to be cut.
        std::string cut = full_header_cut;
    };
    const Case cases[] = {
        {"full header: every write stays in its field", [](LogHeaderV8&) {}, [](LogHeaderV7&) {}, ""},
        {"codes with their NUL where they fit", [](LogHeaderV8& h) {
             h[header_v8::contest.offset] = 7;
             h[header_v8::mode.offset] = 2;
             h[header_v8::category.offset] = 0;
             h[header_v8::network.offset] = 1;
             h[header_v8::radio.offset] = 11;
             h[header_v8::port.offset] = 6;
         },
         [](LogHeaderV7& h) {
             // put_text ends a text shorter than its room with a NUL and touches nothing behind
             // that. "FT890" over "FT1000" therefore has its NUL where the last 0 stood.
             put_text(h, header_v7::contest_code, "SS  ");
             put_text(h, header_v7::mode_code, "RTTY");
             put_text(h, header_v7::category_code, "SO");
             put_text(h, header_v7::network_code, "COM ");
             put_text(h, header_v7::radio_code, "FT890");
             put_text(h, header_v7::port_code, "LPT2");
         },
         ""},
        {"row numbers beyond their tables: empty codes and a warning each", [](LogHeaderV8& h) {
             // Network 3 and radio 13 have codes in the full header, so 4 and 14 try the row right
             // after a valid one.
             h[header_v8::contest.offset] = 15;
             h[header_v8::mode.offset] = 3;
             h[header_v8::network.offset] = 4;
             h[header_v8::category.offset] = 11;
             h[header_v8::radio.offset] = 14;
             h[header_v8::port.offset] = 255;
         },
         [](LogHeaderV7& h) {
             // The whole room must be zero. Putting an empty text would clear the first byte alone
             // and leave the rest of "WPX " in the expected header.
             for (Field f : {header_v7::contest_code, header_v7::mode_code, header_v7::category_code,
                             header_v7::network_code, header_v7::radio_code, header_v7::port_code})
                 std::fill_n(h.begin() + f.offset, f.room, 0);
         },
         "WARNING: contest 15 has no code; written as empty\n"
         "WARNING: mode 3 has no code; written as empty\n"
         "WARNING: network 4 has no code; written as empty\n"
         "WARNING: category 11 has no code; written as empty\n"
         "WARNING: radio 14 has no code; written as empty\n"
         "WARNING: port 255 has no code; written as empty\n"},
        {"text216 of 8 characters or fewer does not reach words154", [](LogHeaderV8& h) {
             // Cleared first, since put_text would leave the tail of the alphabet standing behind
             // the new NUL.
             std::fill_n(h.begin() + header_v8::text216.offset, header_v8::text216.room, 0);
             put_text(h, header_v8::text216, "SHORT");
         },
         [](LogHeaderV7& h) {
             std::fill_n(h.begin() + header_v7::text134.offset, header_v7::text134.room, 0);
             put_text(h, header_v7::text134, "SHORT");
         },
         "", cut(3, "text0 1, text486 1, text742 1")},
        {"digit 7 and switch bytes taken by their lowest bit", [](LogHeaderV8& h) {
             h[header_v8::digit262.offset] = 7;
             // 0xFE is not zero, but its lowest bit is clear, so eleven switches read as off. The
             // 0xFF in the fourth byte of switches272 gives bit 3 alone, which is 0x08.
             std::fill_n(h.begin() + header_v8::switches264.offset, 12, 0xFE);
             h[header_v8::switches272.offset + 3] = 0xFF;
         },
         [](LogHeaderV7& h) {
             h[header_v7::digit290.offset] = '7';
             h[header_v7::switch_bits196.offset] = 0;
             h[header_v7::switch_bits197.offset] = 0x08;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        LogHeaderV8 v8 = full_header_v8();
        c.v8(v8);
        LogHeaderV7 v7 = full_header_v7();
        c.v7(v7);
        RunResult r = sink_in(dir, bytes_of(v8));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, banner);
        // Order counts here: code warnings come before the number of calls, the cut texts after
        // it, the file names last.
        EXPECT_EQ(r.err, c.warnings + "0 calls read\n" + c.cut + replaced);
        EXPECT_TRUE(same_bytes(log_v7(v7), read_file(dir / "mylog.bin")));
        EXPECT_TRUE(same_bytes(bytes_of(v8), read_file(dir / "mylog.old")));
    }
}

QsoRecordV8 qso_v8(const std::string& call, const std::string& text16, std::uint32_t time, std::uint8_t band,
                   std::uint8_t mode)
{
    // Most opaque fields repeat their own offset as digits, 0x27 in opaque27 or 0x34343434 in
    // opaque34, so a value copied to the wrong place tells where it came from.
    QsoRecordV8 r{};
    put_text(r, record_v8::call, call);
    put_text(r, record_v8::text16, text16);
    r[record_v8::band.offset] = band;
    r[record_v8::mode.offset] = mode;
    r[record_v8::flags.offset] = 0xF7;
    r[record_v8::opaque27.offset] = 0x27;
    store_u16le(r, record_v8::opaque28, 0x2828);
    store_u16le(r, record_v8::opaque30, 0x3030);
    r[record_v8::opaque32.offset] = 0x32;
    r[record_v8::opaque33.offset] = 0x33;
    store_u32le(r, record_v8::opaque34, 0x34343434);
    store_u32le(r, record_v8::opaque38, 0x38383838);
    store_u32le(r, record_v8::time, time);
    // Again only the low byte is kept: 0x05 ends up in opaque35 of version 7.
    store_u16le(r, record_v8::opaque46, 0x0105);
    r[record_v8::opaque48.offset] = 0x48;
    r[record_v8::pad49.offset] = 0x49;
    return r;
}

// One version 7 record is filled again for each QSO, so the bytes behind a shorter text are those
// of the record before. The expected records are chained copies for that reason: r2 starts as r1,
// and r3 as r2.
TEST(Sink, RecordsReuseTheOutputRecord)
{
    TempDir dir;
    LogHeaderV8 header = full_header_v8();
    header[header_v8::contest.offset] = 1; // C160: each QSO keeps its own mode
    LogHeaderV7 header7 = full_header_v7();
    put_text(header7, header_v7::contest_code, "C160");
    // The second call is shorter than the first and leaves old bytes behind it. The third record
    // has 15 characters for a room of 14, 7 for a room of 5, and bits above the low nibble in band
    // and mode.
    const std::vector<QsoRecordV8> v8 = {
        qso_v8("ABCD/MM", "5NN", 25200, 6, 2),
        qso_v8("XYZ", "599", 0, 17, 0),
        qso_v8("ABCDEFGHIJKLMNO", "1234567", 1, 0x2F, 0x13),
    };
    QsoRecordV7 r1{};
    put_text(r1, record_v7::call, "ABCD/MM");
    put_text(r1, record_v7::text30, "5NN");
    store_u16le(r1, record_v7::opaque0, 0x2828);
    store_u32le(r1, record_v7::opaque2, 0x38383838); // opaque38
    store_u32le(r1, record_v7::opaque6, 0x34343434); // opaque34
    // 25200 is taken off every time: 25200 becomes 0, 0 becomes -25200 and 1 becomes -25199, so
    // the later records need the signed store.
    store_u32le(r1, record_v7::time, 0);
    r1[record_v7::flags.offset] = 0xF7;
    // Mode goes in the high nibble and band in the low one: mode 2 and band 6 give 0x26.
    r1[record_v7::band_mode.offset] = 0x26;
    r1[record_v7::opaque35.offset] = 5;
    r1[record_v7::opaque36.offset] = 0x27;
    QsoRecordV7 r2 = r1;
    put_text(r2, record_v7::call, "XYZ");
    put_text(r2, record_v7::text30, "599");
    store_i32le(r2, record_v7::time, -25200);
    // Band 17 is 0x11 and keeps its low nibble, 1; mode 0 is written as 1.
    r2[record_v7::band_mode.offset] = 0x11;
    QsoRecordV7 r3 = r2;
    put_text(r3, record_v7::call, "ABCDEFGHIJKLMN");
    put_text(r3, record_v7::text30, "12345");
    store_i32le(r3, record_v7::time, 1 - 25200);
    // Band 0x2F keeps F and mode 0x13 keeps 3.
    r3[record_v7::band_mode.offset] = 0x3F;
    // Checks the expectation itself: XYZ and its NUL cover ABCD, and the /MM of the first call
    // remains.
    EXPECT_EQ(bytes_of(r2).substr(16, 14), std::string("XYZ\0/MM\0\0\0\0\0\0\0", 14));

    RunResult r = sink_in(dir, log_v8(header, v8));
    EXPECT_EQ(r.status, 0);
    // A carriage return lets the final count overwrite the first one on a terminal. The six cuts
    // are the third record's call and exchange plus the header's four texts.
    EXPECT_EQ(r.err, "0 calls read\r3 calls read\n" + cut(6, "call 1, exchange 1, text0 1, text216 1, text486 1, text742 1") + replaced);
    EXPECT_TRUE(same_bytes(log_v7(header7, {r1, r2, r3}), read_file(dir / "mylog.bin")));
}

TEST(Sink, ModeNibbleFromTheHeaderOrFromEachQso)
{
    struct Case {
        std::uint8_t contest;
        std::uint8_t header_mode;
        std::vector<std::uint8_t> qso_modes;
        std::vector<std::uint8_t> nibbles;
        unsigned replaced; // QSOs whose own mode does not come back
    };
    // In the first row, header mode 1 puts nibble 2 in all four QSOs. By the rule of the C160 row,
    // their own modes 0, 1, 2 and 9 would give 1, 1, 2 and 9; one of these equals 2, so three
    // count as replaced.
    const Case cases[] = {
        {0, 1, {0, 1, 2, 9}, {2, 2, 2, 2}, 3},   // CQWW: the header's mode plus 1
        {2, 0, {3, 3}, {1, 1}, 2},               // WPX
        {3, 2, {1}, {3}, 1},                     // ARRL
        {4, 2, {1}, {3}, 1},                     // ARDX
        {7, 255, {1}, {0}, 0},                   // SS: 256 AND 0x0F, read back as 1
        {1, 0, {0, 1, 3, 0x1F}, {1, 1, 3, 0xF}, 0}, // C160: the QSO's own mode, 1 for 0
        {13, 2, {2, 0}, {2, 1}, 0},              // IARU
        {200, 0, {5}, {5}, 0},                   // no such contest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "contest " << int(c.contest));
        TempDir dir;
        LogHeaderV8 header = full_header_v8();
        header[header_v8::contest.offset] = c.contest;
        header[header_v8::mode.offset] = c.header_mode;
        std::vector<QsoRecordV8> records;
        for (std::uint8_t m : c.qso_modes)
            records.push_back(qso_v8("W1AW", "5NN", 25200, 4, m));
        RunResult r = sink_in(dir, log_v8(header, records));
        // A count of 0 gives no line at all, and 1 still takes the plural, as in the ARRL row.
        const std::string warning = c.replaced == 0
            ? ""
            : "WARNING: " + std::to_string(c.replaced) + " QSO modes were replaced by the log's mode\n";
        // Compares the end alone, because contest 200 and mode 255 have no code and put their own
        // warnings ahead of the count.
        EXPECT_TRUE(r.err.ends_with(" calls read\n" + warning + full_header_cut + replaced)) << r.err;
        const std::string v7 = read_file(dir / "mylog.bin");
        // An ASSERT, as the loop below would otherwise index past the end of a short file: 398
        // bytes of header, then 37 for each record.
        ASSERT_EQ(v7.size(), 398 + 37 * records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            // Plain char may be signed: nibble 0xF with band 4 is 0xF4, which would compare as a
            // negative number without the cast.
            std::uint8_t band_mode = static_cast<std::uint8_t>(v7[398 + 37 * i + record_v7::band_mode.offset]);
            EXPECT_EQ(band_mode, (c.nibbles[i] << 4) | 4) << "QSO " << i;
        }
    }
}

TEST(Sink, VersionTestAndShortFiles)
{
    LogHeaderV8 v7_mark = full_header_v8();
    put_text(v7_mark, header_v8::version_text, "ZQ 7");
    // These 36 bytes end with the mark. The rest of the header counts as zero, so from_mark holds
    // the code of row 0 from each table.
    const std::string mark_only = std::string(32, '\0') + "ZQ 8";
    LogHeaderV7 from_mark{}; // every row number 0, every text empty
    put_text(from_mark, header_v7::contest_code, "CQWW");
    put_text(from_mark, header_v7::mode_code, "CW  ");
    put_text(from_mark, header_v7::category_code, "SO");
    put_text(from_mark, header_v7::network_code, "NONE");
    put_text(from_mark, header_v7::radio_code, "NONE  ");
    put_text(from_mark, header_v7::port_code, "NONE");
    from_mark[header_v7::digit290.offset] = '0';
    struct Case {
        const char* what;
        std::string log;
        std::string err;
        int status;
        // For a refused log this equals the input: exit status 1 must leave the file unchanged.
        std::string new_log; // what mylog.bin holds afterwards
    };
    const Case cases[] = {
        {"ZQ 7", bytes_of(v7_mark), "MYLOG.BIN is not a Version 8 log!\n", 1, bytes_of(v7_mark)},
        {"empty file", "", "MYLOG.BIN is not a Version 8 log!\n", 1, ""},
        {"a version 7 log", log_v7(full_header_v7()), "MYLOG.BIN is not a Version 8 log!\n", 1,
         log_v7(full_header_v7())},
        {"only as far as the version mark", mark_only, "0 calls read\n" + replaced, 0, log_v7(from_mark)},
        {"header and a fragment", bytes_of(full_header_v8()) + "0123456789",
         "WARNING: ignored 10 trailing bytes that are not a whole record\n0 calls read\n" + full_header_cut + replaced, 0,
         log_v7(full_header_v7())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RunResult r = sink_in(dir, c.log);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, banner);
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(same_bytes(c.new_log, read_file(dir / "mylog.bin")));
        // The name mylog.new must be gone after a success as well as after a refusal.
        EXPECT_FALSE(exists(dir / "mylog.new"));
    }
}

TEST(Sink, CommandLine)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string err;
        int status;
    };
    // Status 2 means no file name was given, 1 that the log could not be opened. The second case
    // also shows the extension being replaced: nolog.x is looked for as nolog.bin.
    const Case cases[] = {
        {{}, banner, "USAGE: filename\n", 2},
        {{"nolog.x"}, banner, "Unable to open nolog.bin\nsink: nolog.bin: No such file or directory\n", 1},
        {{"--version"}, "SINK Version 1.01\n", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        TempDir dir;
        RunResult r = run_program(program_path("sink"), c.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // Nothing may be created on the way, neither the log asked for nor an output file.
        EXPECT_TRUE(list_dir(dir.path()).empty());
    }
}

} // namespace
