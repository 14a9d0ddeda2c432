// lift: a version 7 log made version 8 in place, field by field, and
// what it refuses.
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

// A version 7 header with every field set; codes and texts that fill their
// rooms sit next to each other, as they do in real logs.
LogHeaderV7 full_header_v7()
{
    // The header starts zeroed, so a byte that no line below sets stays 0. put_text writes the
    // text and, where the room allows, one NUL, and leaves the rest of the room as it was; the
    // cases that shorten a text later rely on that.
    LogHeaderV7 h{};
    put_text(h, header_v7::text0, "TEXT0");
    store_u16le(h, header_v7::word9, 0x1234);
    // One byte here, a 16-bit word in version 8: 0xAB must come back as 0x00AB in word46, so a
    // copy that extended the sign to 0xFFAB would show.
    h[header_v7::byte11.offset] = 0xAB;
    // The spare bytes are set to 0xEE because full_header_v8 has no place for them: if LIFT
    // carried them over, the comparison of whole files would fail.
    std::fill_n(h.begin() + header_v7::spare12.offset, header_v7::spare12.room, 0xEE);
    put_text(h, header_v7::station_call, "K9ZQ");
    put_text(h, header_v7::text34, "A. OPERATOR");
    put_text(h, header_v7::text64, "123 ANTENNA ROAD");
    put_text(h, header_v7::text104, "SPRINGFIELD");
    put_text(h, header_v7::text131, "IL");
    put_text(h, header_v7::text134, "62701");
    // The words become 0x1111, 0x2222, 0x3333 and 0x4444, two bytes each from offset 154 on. Four
    // different values make a swapped or shifted word visible.
    for (std::uint16_t k = 0; k < 4; ++k)
        store_u16le(h, element(header_v7::words154, k, 2), static_cast<std::uint16_t>(0x1111 * (k + 1)));
    // The codes are texts here and row numbers in version 8. Expected are contest 2 for "WPX ",
    // mode 2 for "RTTY", category 5 for "QRP", network 3 for "Remo" and radio 13 for "FT1000".
    put_text(h, header_v7::contest_code, "WPX ");
    put_text(h, header_v7::mode_code, "RTTY");
    put_text(h, header_v7::category_code, "QRP");
    put_text(h, header_v7::network_code, "Remo");
    put_text(h, header_v7::radio_code, "FT1000");
    // 0x81 has its lowest and highest bits set, so the eight switch bytes made of it must read 1,
    // 0, 0, 0, 0, 0, 0, 1.
    h[header_v7::switch_bits196.offset] = 0x81;
    // 0xF5 is 1111 0101 in bits. Only the low four reach version 8, lowest first, as 1, 0, 1, 0;
    // the four set bits above them are there to show that they are dropped.
    h[header_v7::switch_bits197.offset] = 0xF5;
    put_text(h, header_v7::port_code, "COM3 ");
    put_text(h, header_v7::text203, "K9ZQ W9XYZ");
    put_text(h, header_v7::text238, "SECTION");
    put_text(h, header_v7::text258, "CLUB");
    put_text(h, header_v7::text284, "ZONE04");
    // A character, not a number: LIFT takes '0' away from it, so '7' (55) gives 55 - 48 = 7.
    h[header_v7::digit290.offset] = '7';
    std::fill_n(h.begin() + header_v7::spare291.offset, header_v7::spare291.room, 0xDD);
    put_text(h, header_v7::text295, "ABCDE");
    put_text(h, header_v7::text300, "text300");
    put_text(h, header_v7::text310, "text310");
    put_text(h, header_v7::text322, "a longer text of forty-six characters at most");
    // Ten characters fill the room up to offset 378, with no NUL before the next text. Version 8
    // has room for eight of them, so "IJ" must be cut off.
    put_text(h, header_v7::text368, "ABCDEFGHIJ");
    // Twenty characters from offset 378 end at 398, the size of the header, so here too only the
    // room ends the text.
    put_text(h, header_v7::text378, "twenty characters!!!");
    return h;
}

// The version 8 header LIFT makes of it.
LogHeaderV8 full_header_v8()
{
    // This is compared byte for byte with what LIFT writes, so the gaps between the fields must be
    // 0 as well.
    LogHeaderV8 h{};
    put_text(h, header_v8::text0, "TEXT0");
    // This text lies at byte 32, where the version test looks for "ZQ 8", so a lifted log counts
    // as version 8 from then on.
    put_text(h, header_v8::version_text, "ZQ 8.LIFT");
    store_u16le(h, header_v8::word44, 0x1234);
    store_u16le(h, header_v8::word46, 0x00AB);
    put_text(h, header_v8::station_call, "K9ZQ");
    put_text(h, header_v8::text80, "A. OPERATOR");
    put_text(h, header_v8::text112, "123 ANTENNA ROAD");
    put_text(h, header_v8::text176, "SPRINGFIELD");
    put_text(h, header_v8::text208, "IL");
    put_text(h, header_v8::text216, "62701");
    for (std::uint16_t k = 0; k < 4; ++k)
        store_u16le(h, element(header_v8::words248, k, 2), static_cast<std::uint16_t>(0x1111 * (k + 1)));
    // From here on the codes are row numbers of one byte, where version 7 kept the text of the
    // code.
    h[header_v8::contest.offset] = 2;
    h[header_v8::mode.offset] = 2;
    h[header_v8::category.offset] = 5;
    h[header_v8::network.offset] = 3;
    h[header_v8::radio.offset] = 13;
    h[header_v8::port.offset] = 3;
    h[header_v8::digit262.offset] = 7;
    // One byte for each switch: the first eight come from switch_bits196, the last four from the
    // low half of switch_bits197.
    const std::uint8_t switches[12] = {1, 0, 0, 0, 0, 0, 0, 1, /* 272: */ 1, 0, 1, 0};
    std::copy(std::begin(switches), std::end(switches), h.begin() + header_v8::switches264.offset);
    put_text(h, header_v8::text294, "K9ZQ W9XYZ");
    put_text(h, header_v8::text358, "SECTION");
    put_text(h, header_v8::text422, "CLUB");
    put_text(h, header_v8::text486, "ZONE04");
    put_text(h, header_v8::text502, "ABCDE");
    put_text(h, header_v8::text510, "text300");
    put_text(h, header_v8::text574, "text310");
    put_text(h, header_v8::text638, "a longer text of forty-six characters at most");
    put_text(h, header_v8::text734, "ABCDEFGH"); // room 8: no NUL
    put_text(h, header_v8::text742, "twenty characters!!!");
    return h;
}

// Writes the log as mylog.bin and runs lift on the bare name "mylog" with the folder as its
// working directory, so the program has to add the ending itself. The caller owns the folder and
// can look at the files afterwards.
RunResult lift_in(const TempDir& dir, const std::string& log)
{
    write_file(dir / "mylog.bin", log);
    return run_program(program_path("lift"), {"mylog"}, {.cwd = dir.path()});
}

// The end of a successful run's messages: by then the new log bears the old name and the version 7
// log is kept as mylog.old.
const std::string replaced = "Modified file in mylog.bin\nOriginal file in mylog.old\n";

TEST(Lift, HeaderFieldByField)
{
    // A case changes the full version 7 header and the expected version 8 header side by side, so
    // it states only its difference and the other fields are checked again each time.
    struct Case {
        const char* what;
        std::function<void(LogHeaderV7&)> v7;
        std::function<void(LogHeaderV8&)> v8; // what changes against the full header
    };
    const Case cases[] = {
        {"full header; codes and texts that fill their rooms end there", [](LogHeaderV7&) {}, [](LogHeaderV8&) {}},
        {"14-character station call and call-sized text34",
         [](LogHeaderV7& h) {
             // Fourteen characters fill bytes 20 to 33, and text34 follows at once. A reader that
             // looked for a NUL instead of stopping at the room would run the two texts together.
             put_text(h, header_v7::station_call, "ABCDEFGHIJKLMN");
             // Thirty characters run from byte 34 up to text64 at 64, again without a NUL between
             // the texts.
             put_text(h, header_v7::text34, "012345678901234567890123456789");
         },
         [](LogHeaderV8& h) {
             put_text(h, header_v8::station_call, "ABCDEFGHIJKLMN");
             put_text(h, header_v8::text80, "012345678901234567890123456789");
         }},
        {"port COM1 and mode CW", [](LogHeaderV7& h) {
             put_text(h, header_v7::port_code, "COM1 ");
             put_text(h, header_v7::mode_code, "CW  ");
         },
         [](LogHeaderV8& h) {
             h[header_v8::port.offset] = 1;
             h[header_v8::mode.offset] = 0;
         }},
        {"codes that find no row leave the byte 0", [](LogHeaderV7& h) {
             // The match respects letter case: "Remo" is network row 3, "REMO" is no row.
             put_text(h, header_v7::network_code, "REMO");
             put_text(h, header_v7::contest_code, "XYZ");
             // The blank at the end counts too: "FT1000" is radio row 13, but with the blank it
             // matches nothing.
             put_text(h, header_v7::radio_code, "FT1000 ");
         },
         [](LogHeaderV8& h) {
             h[header_v8::network.offset] = 0;
             h[header_v8::contest.offset] = 0;
             h[header_v8::radio.offset] = 0;
         }},
        {"prefixes and empty codes", [](LogHeaderV7& h) {
             // A code that is only the beginning of a row's code is enough: "AR" gives contest 3,
             // "M" category 2 and "IC7" radio 5. An empty code gives row 0.
             put_text(h, header_v7::contest_code, "AR");
             put_text(h, header_v7::mode_code, "");
             put_text(h, header_v7::category_code, "M");
             put_text(h, header_v7::radio_code, "IC7");
         },
         [](LogHeaderV8& h) {
             h[header_v8::contest.offset] = 3;
             h[header_v8::mode.offset] = 0;
             h[header_v8::category.offset] = 2;
             h[header_v8::radio.offset] = 5;
         }},
        {"digit: a blank gives 240", [](LogHeaderV7& h) { h[header_v7::digit290.offset] = ' '; },
         [](LogHeaderV8& h) { h[header_v8::digit262.offset] = 240; }},
        {"short texts after long ones leave zeros", [](LogHeaderV7& h) {
             // Only "A" and a NUL are written over "ABCDEFGHIJ", so "CDEFGHIJ" still lies behind
             // the NUL. LIFT must stop at the NUL and not carry that tail over.
             put_text(h, header_v7::text368, "A");
             put_text(h, header_v7::text378, "");
         },
         [](LogHeaderV8& h) {
             put_text(h, header_v8::text734, "A");
             // put_text leaves the tail of the full header's text in place, so the expected bytes
             // after the "A" have to be cleared by hand: 1 + 7 make the room of 8.
             std::fill_n(h.begin() + header_v8::text734.offset + 1, 7, 0);
             put_text(h, header_v8::text742, "");
             // Twenty characters and the NUL after them are cleared, 21 bytes.
             std::fill_n(h.begin() + header_v8::text742.offset, 21, 0);
         }},
        {"version test: ZQ 8 broken by a NUL is converted", [](LogHeaderV7& h) {
             // The call's last two letters fall on bytes 32 and 33, the first half of what the
             // version test compares. The NUL at byte 34 ends the match there and also makes
             // text34 empty.
             put_text(h, header_v7::station_call, "XXXXXXXXXXXXZQ");
             h[34] = 0;
         },
         [](LogHeaderV8& h) {
             put_text(h, header_v8::station_call, "XXXXXXXXXXXXZQ");
             put_text(h, header_v8::text80, "");
             // "A. OPERATOR" has 11 characters; with its NUL that makes 12 bytes to clear.
             std::fill_n(h.begin() + header_v8::text80.offset, 12, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        LogHeaderV7 v7 = full_header_v7();
        c.v7(v7);
        LogHeaderV8 v8 = full_header_v8();
        c.v8(v8);
        RunResult r = lift_in(dir, log_v7(v7));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        // Without records there is no progress line, only the final count. Messages go to standard
        // error, and standard output stays empty.
        EXPECT_EQ(r.err, "0 calls read\n" + replaced);
        EXPECT_TRUE(same_bytes(bytes_of(v8), read_file(dir / "mylog.bin")));
        // The backup must be the old log byte for byte, spare bytes included.
        EXPECT_TRUE(same_bytes(log_v7(v7), read_file(dir / "mylog.old")));
    }
}

// A file shorter than a version 7 header is no log: refused, and nothing
// is touched. One with a whole header is converted, a fragment after it
// left out.
TEST(Lift, EmptyAndShortFiles)
{
    // 398 bytes, a header without records. The cases cut it at 11, just after word9, and at 397,
    // one byte short.
    const std::string full = log_v7(full_header_v7());
    struct Case {
        const char* what;
        std::string log;
        int status;
        std::string err;
        std::string new_log; // none: the log is as it was
    };
    // The log is named in capitals here although "mylog" was typed and the file is mylog.bin.
    const std::string refused = "MYLOG.BIN is not a Version 7 log!\n";
    const Case cases[] = {
        {"empty file", "", 1, refused, ""},
        {"cut after word9", full.substr(0, 11), 1, refused, ""},
        {"a line of text", "CALL W1AW 599 05\nend\n", 1, refused, ""},
        {"one byte short of a header", full.substr(0, 397), 1, refused, ""},
        {"header and a fragment", full + std::string(20, 'x'), 0,
         "WARNING: ignored 20 trailing bytes that are not a whole record\n0 calls read\n" + replaced,
         bytes_of(full_header_v8())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "mylog.bin", c.log);
        // Taken before the run and compared after a refusal, so that a new, renamed or changed
        // file in the folder fails the test, not just a changed log.
        const auto before = snapshot(dir.path());
        RunResult r = run_program(program_path("lift"), {"mylog"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        // An empty new_log can stand for "refused" because a converted log holds at least the
        // header of 1024 bytes.
        if (c.new_log.empty()) {
            EXPECT_EQ(snapshot(dir.path()), before);
        } else {
            EXPECT_TRUE(same_bytes(c.new_log, read_file(dir / "mylog.bin")));
            EXPECT_TRUE(same_bytes(c.log, read_file(dir / "mylog.old")));
        }
    }
}

// Builds a version 7 record with a different value in each opaque field, so a field copied to the
// wrong place shows. band_mode holds the band in its low half and the mode in its high half: 0x23
// is band 3, mode 2.
QsoRecordV7 qso_v7(const std::string& call, const std::string& text30, std::uint32_t time, std::uint8_t band_mode)
{
    QsoRecordV7 r{};
    store_u16le(r, record_v7::opaque0, 0x0102);
    store_u32le(r, record_v7::opaque2, 0x11223344);
    store_u32le(r, record_v7::opaque6, 0x55667788);
    store_u32le(r, record_v7::time, time);
    r[record_v7::flags.offset] = 0x08;
    r[record_v7::band_mode.offset] = band_mode;
    put_text(r, record_v7::call, call);
    put_text(r, record_v7::text30, text30);
    // 200 does not fit a signed byte. It must arrive in the 16-bit opaque46 as 200, not as 0xFFC8.
    r[record_v7::opaque35.offset] = 200;
    r[record_v7::opaque36.offset] = 0x77;
    return r;
}

TEST(Lift, Records)
{
    TempDir dir;
    const std::vector<QsoRecordV7> v7 = {
        qso_v7("ABCDEFGHIJKLMN", "59914", 0, 0x23),
        qso_v7("XYZ", "5NN", 4294967295u, 0x05),
        qso_v7("", "", 1732320000u, 0xF0),
    };
    // The output record is reused: a shorter call keeps the tail of the one before.
    QsoRecordV8 r1{};
    put_text(r1, record_v8::call, "ABCDEFGHIJKLMN");
    put_text(r1, record_v8::text16, "59914");
    store_u16le(r1, record_v8::opaque28, 0x0102);
    // The two 32-bit fields change their order: opaque6 goes to opaque34 and opaque2 to opaque38,
    // which follows it.
    store_u32le(r1, record_v8::opaque34, 0x55667788); // opaque6
    store_u32le(r1, record_v8::opaque38, 0x11223344); // opaque2
    // LIFT adds 25200 seconds, seven hours, to the time, so 0 becomes 25200.
    store_u32le(r1, record_v8::time, 25200);
    r1[record_v8::flags.offset] = 0x08;
    r1[record_v8::band.offset] = 3;
    r1[record_v8::mode.offset] = 2;
    store_u16le(r1, record_v8::opaque46, 200);
    r1[record_v8::opaque27.offset] = 0x77;
    // A copy of the record before, not a fresh one, so the expected bytes keep the same leftovers
    // as the reused output record.
    QsoRecordV8 r2 = r1;
    put_text(r2, record_v8::call, "XYZ");
    put_text(r2, record_v8::text16, "5NN");
    // The sum wraps at 32 bits: 4294967295 + 25200 gives 25199.
    store_u32le(r2, record_v8::time, 25199);
    r2[record_v8::band.offset] = 5;
    // 0x05 has 0 in its high half, and that is expected as mode 1. Other values pass unchanged, as
    // 2 does in the first record and 15 in the third.
    r2[record_v8::mode.offset] = 1;
    QsoRecordV8 r3 = r2;
    put_text(r3, record_v8::call, "");
    put_text(r3, record_v8::text16, "");
    store_u32le(r3, record_v8::time, 1732320000u + 25200);
    r3[record_v8::band.offset] = 0;
    r3[record_v8::mode.offset] = 15;
    // Checks the expectation itself: "XYZ" and its NUL cover "ABCD", and the rest of the
    // 14-character call stays behind them.
    EXPECT_EQ(bytes_of(r2).substr(0, 16), std::string("XYZ\0EFGHIJKLMN\0\0", 16));

    RunResult r = lift_in(dir, log_v7(full_header_v7(), v7));
    EXPECT_EQ(r.status, 0);
    // A carriage return ends a progress line, so the next count overwrites it on a terminal; the
    // last count ends with a newline.
    EXPECT_EQ(r.err, "0 calls read\r3 calls read\n" + replaced);
    EXPECT_TRUE(same_bytes(bytes_of(full_header_v8()) + bytes_of(r1) + bytes_of(r2) + bytes_of(r3),
                           read_file(dir / "mylog.bin")));
}

TEST(Lift, ProgressBeforeEveryHundredthRecord)
{
    TempDir dir;
    // 201 records bring progress before the records with index 0, 100 and 200, and the final count
    // differs from the last progress line.
    std::vector<QsoRecordV7> v7(201, qso_v7("W1AW", "5NN", 0, 0x14));
    RunResult r = lift_in(dir, log_v7(full_header_v7(), v7));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "0 calls read\r100 calls read\r200 calls read\r201 calls read\n" + replaced);
    // A header of 1024 bytes and 201 records of 50 make 11074.
    EXPECT_EQ(read_file(dir / "mylog.bin").size(), 1024u + 201 * 50);
}

TEST(Lift, RefusesAndFailures)
{
    LogHeaderV7 looks_v8 = full_header_v7();
    // The 16 characters cover bytes 20 to 35: twelve X and "ZQ" fill the station call, and " 8"
    // begins text34. Together bytes 32 to 35 read "ZQ 8", so a real version 7 header is taken for
    // version 8.
    std::copy_n("XXXXXXXXXXXXZQ 8", 16, looks_v8.begin() + 20);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string log; // empty: no mylog.bin
        std::string err;
        int status;
        std::vector<std::string> files_after;
    };
    const Case cases[] = {
        {"already version 8", {"mylog"}, log_v8(make_header_v8("K9ZQ"), {}), "MYLOG.BIN is already a Version 8 log.\n", 1,
         {"mylog.bin"}},
        {"bytes 32 to 35 of a version 7 header read ZQ 8", {"mylog.bin"}, log_v7(looks_v8),
         "MYLOG.BIN is already a Version 8 log.\n", 1, {"mylog.bin"}},
        {"no argument", {}, log_v7(full_header_v7()), "USAGE: filename\n", 2, {"mylog.bin"}},
        {"missing log", {"other"}, log_v7(full_header_v7()), "Unable to open other.bin\nlift: other.bin: No such file or directory\n", 1, {"mylog.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "mylog.bin", c.log);
        RunResult r = run_program(program_path("lift"), c.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        // A refusal leaves neither mylog.new nor mylog.old behind.
        EXPECT_EQ(list_dir(dir.path()), c.files_after);
        EXPECT_TRUE(same_bytes(c.log, read_file(dir / "mylog.bin")));
    }
}

TEST(Lift, FullDiskLeavesTheVersion7LogAndNoNewFile)
{
    TempDir dir;
    // In version 8 these records need 1024 + 3000 * 50 = 151024 bytes, more than the limit of
    // 120000 set below, so writing fails partway with part of the new file already on disk.
    std::vector<QsoRecordV7> v7(3000, qso_v7("W1AW", "5NN", 0, 0x14));
    const std::string log = log_v7(full_header_v7(), v7);
    write_file(dir / "mylog.bin", log);
    // A backup from an earlier run must survive as well: it may be replaced only once the new log
    // is written in full.
    write_file(dir / "mylog.old", "earlier backup");
    RunResult r = run_program(program_path("lift"), {"mylog"}, {.cwd = dir.path(), .file_size_limit = 120000});
    EXPECT_EQ(r.status, 1);
    // Searched for rather than compared whole, since progress lines come before it.
    EXPECT_NE(r.err.find("lift: cannot write mylog.new: File too large\n"), std::string::npos) << r.err.substr(0, 300);
    // The final count, the one that ends with a newline, must not appear, since the conversion did
    // not finish.
    EXPECT_EQ(r.err.find("calls read\n"), std::string::npos);
    EXPECT_TRUE(same_bytes(log, read_file(dir / "mylog.bin")));
    EXPECT_EQ(read_file(dir / "mylog.old"), "earlier backup");
    EXPECT_FALSE(exists(dir / "mylog.new"));
}

} // namespace
