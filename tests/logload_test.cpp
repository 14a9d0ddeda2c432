// logload: a log made from logdump's JSON is the log it was dumped from; ADIF
// and Cabrillo files become logs field by field; a problem anywhere leaves
// every file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fs.hpp"
#include "log_v7.hpp"
#include "logs.hpp"
#include "process.hpp"
#include "programs.hpp"
#include "text.hpp"

namespace {

using namespace logfile;
using namespace testing_support;

// A log that sets every field, with texts that hold every byte from 1 to
// 255 between them, bytes behind their NULs and in the reserved fields
// (which the JSON does not carry), and band and mode bytes without names.
std::string every_field_log()
{
    // Starts as zeros; the loop below writes into the fields that header_v8::fields lists, so
    // header bytes outside the table, if there are such, stay zero.
    LogHeaderV8 h{};
    unsigned next = 0; // 1 to 255, over and over
    for (const NamedField& f : header_v8::fields) {
        for (std::size_t i = 0; i < f.field.room; ++i) {
            // The remainder before the addition skips zero: 254 gives 255, and 255 gives 255 % 255
            // + 1 = 1. A zero here would end a text early and hide the bytes after it from the
            // comparison.
            next = next % 255 + 1;
            h[f.field.offset + i] = static_cast<std::uint8_t>(next);
        }
        // All kinds are listed and there is no default, so a compiler that warns about switches
        // can point here when a kind is added.
        switch (f.kind) {
        // A text with room for 16 gets its NUL at index 13, which leaves two bytes behind it.
        // Texts with room for 4 or less keep no NUL, so the full-width case is covered too.
        case FieldKind::text:
            if (f.field.room > 4)
                h[f.field.offset + f.field.room - 3] = 0; // a NUL, with bytes behind it
            break;
        case FieldKind::code:
        case FieldKind::number:
        case FieldKind::switches:
        case FieldKind::words:
        case FieldKind::reserved:
        case FieldKind::switch_bits: break;
        }
    }
    // These three come after the loop, which would overwrite them. The text differs from the "ZQ
    // 8" that a log made from ADIF gets, so a loader that put its own version text over the JSON's
    // would fail the comparison.
    put_text(h, header_v8::version_text, "ZQ 8.LIFT");
    h[header_v8::contest.offset] = 13; // a row of its table
    h[header_v8::mode.offset] = 200; // and none
    std::vector<QsoRecordV8> records;
    // Bands 1 and 6 are the ends of the named range, 0 and 7 the first values outside it. Modes 1
    // to 3 have names. The pairs go by index: record 4 has no name for either byte, while record 5
    // has band 255 with the named mode 2.
    const std::uint8_t bands[] = {1, 6, 0, 7, 200, 255};
    const std::uint8_t modes[] = {1, 3, 0, 4, 255, 2};
    for (std::size_t i = 0; i < 6; ++i) {
        QsoRecordV8 r{};
        // Fills the whole record by position first, so fields not set below and unused bytes hold
        // something as well. The sum wraps at 256: record 0 runs from 0x80 to 0xB1, and record 3
        // starts at 248 and reaches zero at offset 8.
        for (std::uint8_t& b : r)
            b = static_cast<std::uint8_t>(0x80 + i * 40 + static_cast<std::size_t>(&b - r.data()));
        put_text(r, record_v8::call, i == 0 ? std::string(16, 'C') : "W" + std::to_string(i)); // 16: no NUL
        // The explicit length 6 counts a control byte, DEL, two bytes above ASCII, and the quote
        // and backslash that JSON has to escape.
        put_text(r, record_v8::text16, i == 1 ? std::string("\x01\x7F\x80\xFF\"\\", 6) : "599");
        r[record_v8::band.offset] = bands[i];
        r[record_v8::mode.offset] = modes[i];
        // 0xF7 is every bit but 0x08, the bit that marks the other station, so across the records
        // each of the eight bits is seen both set and clear.
        r[record_v8::flags.offset] = static_cast<std::uint8_t>(i % 2 ? 0xF7 : 0x08);
        // Record 2 has time 0, the value a QSO without date and time loads as. The others are 611
        // seconds apart, so the seconds have to survive too: record 1 is 00:10:11 of the log's
        // clock and record 5 is 00:50:55.
        store_i32le(r, record_v8::time, i == 2 ? 0 : 1732320000 + 25200 + static_cast<std::int32_t>(i) * 611);
        records.push_back(r);
    }
    return log_v8(h, records);
}

// The log with the bytes that the JSON gives no meaning zero: the reserved
// fields, the records' unused bytes, and each text's room behind its NUL.
std::string without_meaningless_bytes(const std::string& log)
{
    // Generic in its table, so one body serves the header and the records. The block must be as
    // long as the table's furthest field, because no size is passed in.
    auto clean = [](std::uint8_t* block, const auto& fields) {
        for (const NamedField& f : fields) {
            std::uint8_t* room = block + f.field.offset;
            if (f.kind == FieldKind::reserved) {
                std::fill_n(room, f.field.room, 0);
            } else if (f.kind == FieldKind::text) {
                // Stops at the first NUL or at the end of the room. A text that fills its room
                // gives n equal to the room, and the fill below then has an empty range.
                std::size_t n = 0;
                while (n < f.field.room && room[n] != 0)
                    ++n;
                std::fill(room + n, room + f.field.room, 0);
            }
        }
    };
    // Works on a copy, so the caller's log keeps its bytes. The log must be version 8 with its
    // whole 1024-byte header, since the offsets used are that version's.
    std::string out = log;
    auto* bytes = reinterpret_cast<std::uint8_t*>(out.data());
    clean(bytes, header_v8::fields);
    // Records of 50 bytes follow the header. A log of 1024 bytes has none and skips the loop, and
    // a tail shorter than a record would be left as it is.
    for (std::size_t at = 1024; at + 50 <= out.size(); at += 50)
        clean(bytes + at, record_v8::fields);
    return out;
}

// Runs in the test's own folder, so the relative names in args resolve there and a log named "x"
// becomes X.BIN in it. The input goes to standard input, which logload reads when INPUT is "-".
RunResult logload(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = "")
{
    return run_program(program_path("logload"), args, {.cwd = dir.path(), .input = input});
}

// Takes the log's name as logdump does, with its ending ("X.BIN") or without ("K9ZQ"). Just the
// standard output is returned, not the exit status.
std::string json_of(const TempDir& dir, const std::string& log)
{
    return run_program(program_path("logdump"), {"--format=json", log}, {.cwd = dir.path()}).out;
}

// Each log is dumped, loaded under a second name, compared byte by byte and dumped again. The byte
// comparison catches what the loader loses; the second dump shows that the copy reads the same as
// its source.
TEST(Logload, TheJsonOfALogLoadsBackAsTheLog)
{
    struct Case {
        const char* what;
        std::string log;
        // Chooses the header and record sizes for the expected count, and whether the expected log
        // must first go through lift, as logload writes version 8 even from a version 7 dump.
        bool version7;
    };
    logfile::LogHeaderV7 h7{};
    put_text(h7, header_v7::station_call, "K9ZQ");
    put_text(h7, header_v7::contest_code, "WPX ");
    std::vector<QsoRecordV7> v7(3);
    for (std::size_t i = 0; i < v7.size(); ++i) {
        put_text(v7[i], record_v7::call, "DL" + std::to_string(i));
        // The three records get different calls, band_mode bytes (0x14 to 0x16) and times one
        // second apart, so swapped or repeated records would show.
        v7[i][record_v7::band_mode.offset] = static_cast<std::uint8_t>(0x14 + i);
        store_i32le(v7[i], record_v7::time, 1732320000 + static_cast<std::int32_t>(i));
    }
    const Case cases[] = {
        {"every field and byte", every_field_log(), false},
        {"a header alone", log_v8(make_header_v8("K9ZQ"), {}), false},
        {"a version 7 log: what lift makes of it", log_v7(h7, v7), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "X.BIN", c.log);
        // Must be taken before lift runs below: for the version 7 case this is the dump of the log
        // as it was, and lift then changes X.BIN in place.
        const std::string json = json_of(dir, "X.BIN");
        write_file(dir / "x.json", json);
        // The log is named in lower case without an ending; logload makes COPY.BIN of it, the name
        // that its message and the reads below use.
        const RunResult r = logload(dir, {"x.json", "copy"});
        EXPECT_EQ(r.status, 0) << r.err;
        // The count comes from the file's size: the first case has (1324 - 1024) / 50 = 6 QSOs,
        // the header alone 0, and the version 7 log (509 - 398) / 37 = 3.
        EXPECT_EQ(r.out, std::to_string((c.log.size() - (c.version7 ? 398 : 1024)) / (c.version7 ? 37 : 50)) +
                             " QSOs loaded into COPY.BIN\n");
        std::string expected = c.log;
        if (c.version7) {
            ASSERT_EQ(run_program(program_path("lift"), {"x"}, {.cwd = dir.path()}).status, 0);
            expected = read_file(dir / "X.BIN");
        }
        // Just the expected side is cleaned, so the loaded file itself must have zeros in its
        // reserved fields and behind its texts; leftover bytes there fail the test.
        EXPECT_TRUE(same_bytes(without_meaningless_bytes(expected), read_file(dir / "COPY.BIN")));
        std::string again = json_of(dir, "COPY.BIN");
        // The dump carries the name of its log, the one difference allowed between the two. The 8
        // is the length of "COPY.BIN".
        again.replace(again.find("COPY.BIN"), 8, "X.BIN");
        // The first dump describes a version 7 log and cannot equal that of a version 8 copy, so
        // that case compares with a new dump of the lifted X.BIN.
        EXPECT_TRUE(same_bytes(c.version7 ? json_of(dir, "X.BIN") : json, again));
    }
}

// Each input has a problem in it, and the whole error text is compared: the line number, the
// wording and that nothing else is printed.
TEST(Logload, AProblemAnywhereLeavesEveryFileAsItWas)
{
    const std::string head = "{\"log\": \"X.BIN\", \"version\": 8, \"header\": {\"station_call\": \"K9ZQ\"}, \"qsos\": [\n";
    const std::string qso = "{\"qso\": 1, \"date\": \"2024-11-23\", \"time\": \"00:00:10\", \"band\": \"40\", \"mode\": "
                            "\"CW\", \"station\": \"other\", \"call\": \"OH5NDP\", \"text16\": \"599\"}";
    std::string many;
    for (int i = 0; i < 23; ++i)
        many += "{\"band\": " + std::to_string(300 + i) + "},\n";
    struct Case {
        const char* what;
        std::string json;
        std::string err;
    };
    const Case cases[] = {
        {"not JSON", head + qso + ",\n{\"call\": \"A\" \"band\": 4}\n]}",
         "logload: in.json:3: not JSON as logdump writes it: syntax error\n"},
        {"an unknown key", head + "{\"calls\": \"A\"}\n]}", "logload: in.json:2: unknown key \"calls\"\n"},
        {"a duplicate key", head + "{\"call\": \"A\",\n \"call\": \"B\"}\n]}", "logload: in.json:3: duplicate key \"call\"\n"},
        {"a value of the wrong type", head + "{\"flags\": \"8\"}\n]}",
         "logload: in.json:2: flags takes a whole number, not a string\n"},
        {"a value out of range", head + "{\"opaque28\": 65536}\n]}",
         "logload: in.json:2: opaque28 takes a number from 0 to 65535, not 65536\n"},
        {"a text too long", head + "{\"call\": \"ABCDEFGHIJKLMNOPQ\"}\n]}",
         "logload: in.json:2: a text of 17 bytes does not fit call's 16\n"},
        {"a code that is not the row's", "{\"header\": {\"mode\": {\"row\": 1, \"code\": \"CW\"}}, \"qsos\": []}",
         "logload: in.json:1: mode row 1 has the code \"SSB\", not \"CW\"\n"},
        {"a date without a time", head + "{\"date\": \"2024-11-23\", \"time\": null}\n]}",
         "logload: in.json:2: date and time are both given or both null\n"},
        {"no such date", head + "{\"date\": \"2023-02-29\", \"time\": \"00:00:00\"}\n]}",
         "logload: in.json:2: date 2023-02-29 and time 00:00:00 are no time a log holds\n"},
        {"twenty problems and more", head + many + qso + "\n]}",
         [] {
             std::string err;
             for (int i = 0; i < 20; ++i)
                 err += "logload: in.json:" + std::to_string(i + 2) + ": band takes a number from 0 to 255, not " +
                     std::to_string(300 + i) + "\n";
             return err + "logload: … and 3 more problems\n";
         }()},
    };
    for (const Case& c : cases) {
        // Run once with no log, where a file made too early would show, and once over a log with a
        // backup, where a moved log or a lost backup would.
        for (bool log_there : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (log_there ? ", replacing a log" : ""));
            TempDir dir;
            write_file(dir / "in.json", c.json);
            if (log_there) {
                write_file(dir / "X.BIN", log_v8(make_header_v8("K9ZQ"), {}));
                write_file(dir / "X.OLD", "the earlier backup");
            }
            // Taken after the fixtures are written and before the run, so any difference
            // afterwards is logload's doing.
            const auto before = snapshot(dir.path());
            const RunResult r = logload(dir, {"in.json", "x"});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(snapshot(dir.path()), before);
        }
    }
}

TEST(Logload, ReplacingALogKeepsItAsTheBackup)
{
    TempDir dir;
    // Has one QSO where the input has none. The two logs must differ, because logload leaves a log
    // that already holds the input untouched and makes no backup.
    const std::string earlier = log_v8(make_header_v8("K9ZQ"), make_records_v8({{"W1AW", 4, 0, 1732345200}}));
    write_file(dir / "k9zq.bin", earlier);
    write_file(dir / "k9zq.old", "the backup before");
    // K9ZQ finds the existing k9zq.bin despite the case, and that file's spelling is kept in the
    // messages and for the backup, so no K9ZQ.BIN appears beside it.
    const RunResult r = logload(dir, {"-", "K9ZQ"}, "{\"header\": {\"station_call\": \"K9ZQ\"}, \"qsos\": []}");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 QSOs loaded into k9zq.bin\nThe original k9zq.bin has been saved in k9zq.old.\n");
    EXPECT_TRUE(same_bytes(earlier, read_file(dir / "k9zq.old")));
    EXPECT_EQ(read_file(dir / "k9zq.bin").size(), 1024u);
    // The exact list also proves that no temporary file is left behind and that the earlier backup
    // was replaced, not kept under a further name.
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"k9zq.bin", "k9zq.old"}));
}

// The QSO records a loader should make, in field values.
struct Made {
    std::string call;
    std::string exchange;
    // The log's own numbers: bands 2, 3, 4 and 6 are 80, 40, 20 and 10 m; modes 1, 2 and 3 are CW,
    // SSB and RTTY, and 0 is a mode not given. Flag 0x08 marks the other station.
    std::uint8_t band, mode, flags;
    // Seconds on the log's clock, which runs 25200 seconds, or 7 hours, ahead of Unix time; 0 when
    // the input gives no date and time.
    std::int32_t time;
};

std::string records_of(const std::vector<Made>& made)
{
    std::string out;
    for (const Made& m : made) {
        // Fields that Made does not name stay zero, and since whole records are compared, the
        // loader has to leave them zero too.
        QsoRecordV8 r{};
        put_text(r, record_v8::call, m.call);
        put_text(r, record_v8::text16, m.exchange);
        r[record_v8::band.offset] = m.band;
        r[record_v8::mode.offset] = m.mode;
        r[record_v8::flags.offset] = m.flags;
        store_i32le(r, record_v8::time, m.time);
        out += bytes_of(r);
    }
    return out;
}

// 2024-11-23 00:00:00 of the log's clock.
constexpr std::int32_t nov23 = 1732320000 + 25200;

// Each input is loaded into a new X.BIN, then its messages, header fields and record bytes are
// compared. The record comparison is one string of all QSOs, so their number and order count as
// well.
TEST(Logload, AdifAndCabrilloFieldByField)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        // An empty station call leaves a leading space, as in " 0 0 0". The header's mode rows are
        // not the records' mode numbers: SSB is 1 and RTTY 2 here, but 2 and 3 in a QSO.
        std::string header; // station_call, contest, mode and category rows: "K9ZQ 13 0 3"
        std::vector<Made> qsos;
        std::string err; // whole
    };
    // Free text before the first tag, then a header closed by EOH. A tag's number is its value's
    // length in bytes, 5 for "3.1.6", so changing a value in these inputs means changing its
    // number.
    const std::string adif_head = "made by hand\n<ADIF_VER:5>3.1.6 <EOH>\n";
    // The exchange has 8 bytes. "599 05 PA" needs 9, so the report goes and "05 PA" is stored;
    // "599 05" fits and stays whole. "ABCDE FGHIJ KL" has no report to drop and is cut to "ABCDE
    // FG", with a warning. Times add to midnight: 000203 is 123 seconds. With --skip-others, the
    // 12 m QSOs by BAND and by FREQ 24.915 count as one group of 2, and USB is kept as SSB.
    const Case cases[] = {
        {"ADIF: HHMM and HHMMSS, BAND in any case, FREQ without BAND, PHONE, RST_RCVD and SRX",
         {"--from=adif", "in", "x"},
         adif_head + "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0001 <band:3>20M <MODE:2>CW <SRX_STRING:3>5NN "
                     "<STATION_CALLSIGN:4>K9ZQ <CONTEST_ID:7>IARU-HF <EOR>\n"
                     "<CALL:5>DL1AB <QSO_DATE:8>20241123 <TIME_ON:6>000203 <FREQ:6>7.0301 <MODE:5>PHONE "
                     "<RST_RCVD:2>59 <SRX:2>14 <APP_ZQLOG_STATION:1>1 <EOR>\n",
         "K9ZQ 13 0 0",
         {{"W1AW", "5NN", 4, 1, 0, nov23 + 60}, {"DL1AB", "59 14", 3, 2, 0x08, nov23 + 123}}, ""},
        {"ADIF: the report and SRX_STRING joined, SRX_STRING over SRX, a report given twice once",
         {"in", "x"},
         adif_head + "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>20m <MODE:2>CW <RST_RCVD:3>599 "
                     "<SRX_STRING:2>05 <SRX:2>06 <EOR>\n"
                     "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>40m <MODE:2>CW <RST_RCVD:3>599 "
                     "<SRX_STRING:6>599 05 <EOR>\n"
                     "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>80m <MODE:4>RTTY <RST_RCVD:3>599 "
                     "<SRX_STRING:5>05 MA <EOR>\n",
         " 0 0 0",
         {{"W1AW", "599 05", 4, 1, 0, nov23}, {"W1AW", "599 05", 3, 1, 0, nov23}, {"W1AW", "05 MA", 2, 3, 0, nov23}},
         ""},
        {"ADIF as LoTW writes it: its application's fields after the last record end the file",
         {"in", "x"},
         "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW\n<APP_LoTW_LASTQSORX:19>2024-11-25 00:00:00\n"
         "<eoh>\n\n<APP_LoTW_OWNCALL:4>K9ZQ\n<STATION_CALLSIGN:4>K9ZQ\n<CALL:4>W1AW\n<BAND:3>20M\n"
         "<FREQ:8>14.02500\n<MODE:2>CW\n<APP_LoTW_MODEGROUP:2>CW\n<QSO_DATE:8>20241123\n<TIME_ON:6>000100\n"
         "<QSL_RCVD:1>Y\n<eor>\n\n<APP_LoTW_EOF>\n",
         "K9ZQ 0 0 0",
         {{"W1AW", "", 4, 1, 0, nov23 + 60}},
         ""},
        {"ADIF with --skip-others: other bands and modes counted and left out",
         {"--skip-others", "in", "x"},
         adif_head + "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>12m <MODE:3>FT8 <EOR>\n"
                     "<CALL:4>W2AW <QSO_DATE:8>20241123 <TIME_ON:4>0001 <BAND:3>20m <MODE:2>CW <EOR>\n"
                     "<CALL:4>W3AW <QSO_DATE:8>20241123 <TIME_ON:4>0002 <FREQ:6>24.915 <MODE:3>FT8 <EOR>\n"
                     "<CALL:4>W4AW <QSO_DATE:8>20241123 <TIME_ON:4>0003 <BAND:3>20m <MODE:2>FM <EOR>\n"
                     "<CALL:4>W5AW <QSO_DATE:8>20241123 <TIME_ON:4>0004 <BAND:2>6M <MODE:3>SSB <EOR>\n"
                     "<CALL:4>W6AW <QSO_DATE:8>20241123 <TIME_ON:4>0005 <BAND:3>40m <MODE:3>USB <EOR>\n",
         " 0 0 0",
         {{"W2AW", "", 4, 1, 0, nov23 + 60}, {"W6AW", "", 3, 2, 0, nov23 + 300}},
         "4 QSOs of other bands or modes were left out: 2 12m FT8, 1 20m FM, 1 6m SSB\n"},
        {"ADIF: a long call is cut, the station from another field, the mode of IARU-HF from the QSOs",
         {"--station-field=RUN2", "in", "x"},
         "<CALL:17>ABCDEFGHIJKLMNOPQ <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>10m <MODE:4>rtty <RUN2:1>1 "
         "<CONTEST_ID:7>IARU-HF <EOR>",
         " 13 2 0", {{"ABCDEFGHIJKLMNOP", "", 6, 3, 0x08, nov23}},
         "WARNING: 1 texts were cut to fit the log (call 1): QSO 1\n"},
        // The exchange kept whole where it can be: the report, which says
        // nothing in a contest, gives way to the state or the society.
        {"Cabrillo: exchanges longer than the log's 8 bytes lose their report first", {"in", "x"},
         "START-OF-LOG: 3.0\n"
         "QSO: 14090 RY 2024-11-23 0000 CR3DX 599 33 DX W3KB 599 05 PA 0\n"
         "QSO: 14000 CW 2024-11-23 0001 CR3DX 599 33 DX DL0HQ 599 VE RONA 0\n"
         "QSO: 14000 CW 2024-11-23 0002 CR3DX 599 33 DX K1ABC 59 005 PA 0\n"
         "QSO: 14000 CW 2024-11-23 0003 CR3DX 599 33 DX K1XYZ ABCDE FGHIJ KL 0\n",
         " 0 0 0",
         {{"W3KB", "05 PA", 4, 3, 0, nov23}, {"DL0HQ", "VE RONA", 4, 1, 0, nov23 + 60},
          {"K1ABC", "005 PA", 4, 1, 0, nov23 + 120}, {"K1XYZ", "ABCDE FG", 4, 1, 0, nov23 + 180}},
         "WARNING: 1 texts were cut to fit the log (exchange 1): QSO 4\n"},
        {"Cabrillo: an odd count of fields, then an even one with the transmitter, X-QSO lines, PH",
         {"in", "x"},
         "START-OF-LOG: 3.0\nCONTEST: CQ-WW-SSB\nCALLSIGN: K9ZQ\nCATEGORY-OPERATOR: MULTI-OP\n"
         "CATEGORY-TRANSMITTER: TWO\n"
         "QSO:  3799 PH 2024-11-23 0010 K9ZQ 59 04 W1AW 59 05\n"
         "X-QSO: 3799 PH 2024-11-23 0011 K9ZQ 59 04 W1XX 59 05 1\n"
         "QSO: 28500 PH 2024-11-23 0012 K9ZQ          59  04     DL1AB          59  14      1\n"
         "END-OF-LOG:\n",
         "K9ZQ 0 1 3", {{"W1AW", "59 05", 2, 2, 0, nov23 + 600}, {"DL1AB", "59 14", 6, 2, 0x08, nov23 + 720}},
         "1 X-QSO lines were left out, as the sponsor leaves them out of the score\n"},
        {"Cabrillo: the exchange's fields given", {"--sent-fields=1", "in", "x"},
         "START-OF-LOG: 3.0\nQSO: 14000 CW 2024-11-23 0000 K9ZQ 5NN W1AW 5NN 0\n", " 0 0 0",
         {{"W1AW", "5NN", 4, 1, 0, nov23}}, ""},
        {"Cabrillo whose first line is blank is Cabrillo", {"in", "x"},
         "\r\nSTART-OF-LOG: 3.0\nQSO: 14000 CW 2024-11-23 0000 K9ZQ 5NN W1AW 5NN\n", " 0 0 0",
         {{"W1AW", "5NN", 4, 1, 0, nov23}}, ""},
        {"ADIF after a byte-order mark and a blank line, without a header", {"in", "x"},
         "\xEF\xBB\xBF\n<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>20m <MODE:2>CW <EOR>\n", " 0 0 0",
         {{"W1AW", "", 4, 1, 0, nov23}}, ""},
        {"JSON after a byte-order mark", {"in", "x"},
         "\xEF\xBB\xBF {\"qsos\": [{\"call\": \"W1AW\", \"band\": \"20\"}]}\n", " 0 0 0", {{"W1AW", "", 4, 0, 0, 0}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The name has no ending, so unless --from is given the format has to be told from the
        // content.
        write_file(dir / "in", c.input);
        const RunResult r = logload(dir, c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Text up to the last carriage return is progress that a terminal would overwrite; what
        // follows it is the final message. Without a carriage return the whole text is compared.
        EXPECT_EQ(r.err.substr(r.err.find_last_of('\r') == std::string::npos ? 0 : r.err.find_last_of('\r') + 1), c.err);
        const std::string log = read_file(dir / "X.BIN");
        // Must stop the test here if it fails: the header is read from these 1024 bytes, and
        // substr(1024) throws on a shorter string.
        ASSERT_GE(log.size(), 1024u);
        const Bytes h(reinterpret_cast<const std::uint8_t*>(log.data()), 1024);
        // These inputs bring no version text of their own, so the log gets logload's default.
        EXPECT_EQ(get_text(h, header_v8::version_text), "ZQ 8");
        EXPECT_EQ(std::string(get_text(h, header_v8::station_call)) + " " + std::to_string(h[header_v8::contest.offset]) +
                      " " + std::to_string(h[header_v8::mode.offset]) + " " + std::to_string(h[header_v8::category.offset]),
                  c.header);
        // A file of exactly 1024 bytes would give an empty string here, and extra bytes after the
        // last record would fail the comparison.
        EXPECT_TRUE(same_bytes(records_of(c.qsos), log.substr(1024)));
    }
}

// What is no text of logload's formats, or holds no QSO, or a log's name
// that holds no version 8 log: refused before anything is touched. The log
// it already holds is left as it is.
TEST(Logload, RefusesWhatItCannotMakeALogOf)
{
    // Two QSOs, where the valid input below has one, so loading it by mistake would change the
    // file.
    const std::string log = log_v8(make_header_v8("K9ZQ"), make_records_v8({{"W1AW", 4, 0, nov23}, {"DL1AB", 3, 8, nov23 + 60}}));
    // A complete, loadable QSO. In the cases that use it the refusal must therefore come from the
    // log's name, the swapped operands or --header-from, not from the text.
    const std::string adif = "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>20m <MODE:2>CW <EOR>\n";
    const std::string binary = "logload: %s is a binary file, not a text to load (logload INPUT LOG: INPUT is the text)\n";
    // Takes the line by value, so the shared message keeps its %s for the next case. The 2 is the
    // length of "%s".
    auto named = [](std::string line, const std::string& name) { return line.replace(line.find("%s"), 2, name); };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> files; // besides K9ZQ.BIN and K9ZQ.OLD; "-> X" makes a link
        // 1 for files that cannot be used, 2 for a command line that names no log; the latter also
        // prints the hint about --help.
        int status;
        std::string err;
    };
    // The version 7 case is told by size alone: 398 + 37 bytes are a header and one record,
    // although each byte is an 'x'. NOTES.BIN, with 9 bytes, fits neither version.
    const Case cases[] = {
        {"a plain text", {"notes.txt", "K9ZQ"}, {{"notes.txt", "Worked W1AW on 20 m at 0012.\nGood conditions.\n"}}, 1,
         "logload: notes.txt: no QSO in it; nothing was changed\n"},
        {"an empty file", {"empty", "K9ZQ"}, {{"empty", ""}}, 1, "logload: empty: no QSO in it; nothing was changed\n"},
        {"/dev/null", {"/dev/null", "K9ZQ"}, {}, 1, "logload: /dev/null: no QSO in it; nothing was changed\n"},
        {"a Cabrillo file without QSOs", {"c.log", "K9ZQ"}, {{"c.log", "START-OF-LOG: 3.0\nEND-OF-LOG:\n"}}, 1,
         "logload: c.log: no QSO in it; nothing was changed\n"},
        {"the log itself, operands swapped", {"K9ZQ.BIN", "in.adi"}, {{"in.adi", adif}}, 1, named(binary, "K9ZQ.BIN")},
        {"a link to the log", {"link", "K9ZQ"}, {{"link", "-> K9ZQ.BIN"}}, 1, named(binary, "link")},
        {"NUL bytes", {"zeros", "K9ZQ"}, {{"zeros", std::string(600, '\0')}}, 1, named(binary, "zeros")},
        {"--header-from a stream that is no log", {"--header-from=/dev/zero", "in.adi", "K9ZQ"}, {{"in.adi", adif}}, 1,
         "logload: /dev/zero: not a version 7 or 8 log\n"},
        {"--header-from a text", {"--header-from=in.adi", "in.adi", "K9ZQ"}, {{"in.adi", adif}}, 1,
         "logload: in.adi: not a log (" + std::to_string(adif.size()) + " bytes, shorter than a header)\n"},
        {"an empty log name", {"in.adi", ""}, {{"in.adi", adif}}, 2,
         "logload: '' names no log: LOG is a name such as K9ZQ\nTry 'logload --help' for more information.\n"},
        {"a folder's name for the log", {"in.adi", "sub/"}, {{"in.adi", adif}, {"sub/keep", ""}}, 2,
         "logload: 'sub/' names no log: LOG is a name such as K9ZQ\nTry 'logload --help' for more information.\n"},
        {"a version 7 log at the log's name", {"in.adi", "V7"}, {{"in.adi", adif}, {"V7.BIN", std::string(398 + 37, 'x')}},
         1, "V7.BIN is a version 7 log; lift it first, or name another log\n"},
        {"a file that is no log at the log's name", {"in.adi", "notes"}, {{"in.adi", adif}, {"NOTES.BIN", "my notes\n"}}, 1,
         "NOTES.BIN is not a log; nothing was changed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "K9ZQ.BIN", log);
        write_file(dir / "K9ZQ.OLD", "the only untouched original");
        // Comes after K9ZQ.BIN and K9ZQ.OLD are written, so a case could replace them and a link
        // has its target.
        for (const auto& [name, bytes] : c.files) {
            // The link's target is relative and resolves from the folder the link is in. Reading
            // through it gives the log's bytes, yet the error has to name the link as it was
            // typed.
            if (bytes.starts_with("-> "))
                std::filesystem::create_symlink(bytes.substr(3), dir / name);
            else
                write_file(dir / name, bytes);
        }
        const auto before = snapshot(dir.path());
        const RunResult r = logload(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(snapshot(dir.path()) == before);
    }
    {
        // Opening a FIFO for reading normally waits for a writer, so a loader that did so would
        // hang here. It has to come back and treat the FIFO as an empty input.
        SCOPED_TRACE("a FIFO that no program writes to");
        TempDir dir;
        ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
        const RunResult r = logload(dir, {"fifo", "K9ZQ"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "logload: fifo: no QSO in it; nothing was changed\n");
        // K9ZQ.BIN must not appear, not even empty.
        EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"fifo"});
    }
    {
        // The log is first made from ADIF, then its own dump is loaded over it.
        SCOPED_TRACE("the log it already holds, twice");
        TempDir dir;
        write_file(dir / "in.adi", adif);
        ASSERT_EQ(logload(dir, {"in.adi", "K9ZQ"}).status, 0);
        // Written after the first load, so a later run that replaced the log would overwrite this
        // text with its backup.
        write_file(dir / "K9ZQ.OLD", "the only untouched original");
        write_file(dir / "k.json", json_of(dir, "K9ZQ"));
        const auto before = snapshot(dir.path());
        // The second run shows that the first left a log that still compares as equal.
        for (int run = 0; run < 2; ++run) {
            const RunResult r = logload(dir, {"k.json", "K9ZQ"});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, "K9ZQ.BIN already holds this log; nothing was changed\n");
            EXPECT_TRUE(snapshot(dir.path()) == before);
        }
    }
}

// Each input is text of a known format with a fault in its content, and each must end with status
// 1, the exact message and no X.BIN.
TEST(Logload, AdifAndCabrilloProblems)
{
    struct Case {
        const char* what;
        std::string input;
        std::string err;
    };
    const Case cases[] = {
        {"ADIF: a band the log has not",
         "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000\n<BAND:3>17m <MODE:2>CW <EOR>",
         "logload: in:2: BAND 17m is none of the log's six, 160m to 10m (--skip-others leaves such QSOs out)\n"},
        {"ADIF: a record without its end", "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>20m <MODE:2>CW",
         "logload: in:1: the last record has no <EOR>\n"},
        {"ADIF: no mode, and a mode the log has not",
         "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>20m <EOR>\n"
         "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>20m <MODE:3>FT8 <EOR>",
         "logload: in:1: a record without MODE\nlogload: in:2: MODE FT8 is none of the log's three, CW, SSB and RTTY "
         "(--skip-others leaves such QSOs out)\n"},
        {"ADIF: a control byte in a value",
         "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:4>2\x1b[m <MODE:2>CW <EOR>",
         "logload: in:1: BAND 2\\x1B[m is none of the log's six, 160m to 10m (--skip-others leaves such QSOs out)\n"},
        {"ADIF: a field that is not an application's after the last record",
         "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>20m <MODE:2>CW <EOR>\n<COMMENT:3>abc\n",
         "logload: in:2: the last record has no <EOR>\n"},
        {"Cabrillo: transmitter 2", "START-OF-LOG: 3.0\nQSO: 14000 CW 2024-11-23 0000 K9ZQ 599 W1AW 599 2\n",
         "logload: in:2: transmitter 2: a log holds two stations, 0 the run station and 1 the other\n"},
        {"Cabrillo: a frequency beyond the six bands",
         "START-OF-LOG: 3.0\nQSO: 50100 CW 2024-11-23 0000 K9ZQ 599 W1AW 599\n",
         "logload: in:2: frequency 50100 kHz is in none of the log's six bands\n"},
        // A NUL byte near the start is a binary file's: these come later.
        {"ADIF: a NUL inside a field", std::string(5000, ' ') + "\n<CALL:5>" + std::string("AB\0CD", 5) +
         " <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>20m <MODE:2>CW <EOR>\n", "logload: in:2: <CALL> holds a NUL byte\n"},
        {"Cabrillo: a NUL in a call", "START-OF-LOG: 3.0\nSOAPBOX: " + std::string(5000, 'x') +
         "\nQSO: 14000 CW 2024-11-23 0000 K9ZQ 599 " + std::string("W1\0AW", 5) + " 599\n",
         "logload: in:3: a NUL byte in the line\n"},
        {"Cabrillo: a line longer than 64 KiB, read without holding it",
         "START-OF-LOG: 3.0\nSOAPBOX: " + std::string(200000, 'x') + "\nQSO: 14000 CW 2024-11-23 0000 K9ZQ 599 W1AW 599\n",
         "logload: in:2: a line longer than 65536 bytes\n"},
        {"ADIF: a field longer than 64 KiB",
         "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>20m <MODE:2>CW <SRX_STRING:70000>" +
         std::string(70000, 'x') + " <EOR>\n",
         "logload: in:1: <SRX_STRING> of 70000 bytes: no field of a log is longer than 65536\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "in", c.input);
        // Holds just the input file, so equality afterwards also means that no log or temporary
        // file was made.
        const auto before = snapshot(dir.path());
        const RunResult r = logload(dir, {"in", "x"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

} // namespace
