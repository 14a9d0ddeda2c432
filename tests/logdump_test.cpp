// logdump: a log of either version shown in each format, from a file or
// a stream, and what it refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "country_fixture.hpp"
#include "fs.hpp"
#include "log_v7.hpp"
#include "logs.hpp"
#include "process.hpp"
#include "programs.hpp"
#include "text.hpp"

namespace {

using namespace testing_support;
using namespace logfile;

// Builds a version 8 record from the fields these tests vary. Times are stored 25200 seconds ahead
// of the clock reading shown, so 25200 shows as 1970-01-01 00:00:00.
QsoRecordV8 qso(const std::string& call, const std::string& text16, std::uint8_t band, std::uint8_t mode,
                std::uint8_t flags, std::int32_t time)
{
    QsoRecordV8 r = make_record_v8({call, band, flags, time});
    // put_text ends a text with a NUL but does not clear what lies behind it, so the room is
    // zeroed first and nothing from make_record_v8 remains there.
    std::fill_n(r.begin() + record_v8::text16.offset, record_v8::text16.room, 0);
    put_text(r, record_v8::text16, text16);
    store_u8(r, record_v8::mode, mode);
    return r;
}

// Four QSOs that show every rule: a leap day, texts that need quoting or
// escapes, no time, a date before 1930, bands and modes without names.
std::string fixture()
{
    LogHeaderV8 h = make_header_v8("K9ZQ"); // contest row 2 (WPX), mode row 0 (CW)
    // Shown as "row 9, which has no code" in the text format and with a null code in JSON.
    store_u8(h, header_v8::network, 9); // a row beyond its table
    QsoRecordV8 first = qso("K1ABC", "5NN 05", 4, 1, 0x00, 1709276399); // 2024-02-29 23:59:59
    // Values with their high bits set: they must be shown unsigned, 0xFF as 255, 0xFFFF as 65535
    // and 0xDEADBEEF as 3735928559. 0x0102 gives 258 and would give 513 with its bytes swapped.
    store_u8(first, record_v8::opaque27, 0xFF);
    store_u16le(first, record_v8::opaque28, 0x0102);
    store_u32le(first, record_v8::opaque34, 0xDEADBEEF);
    store_u32le(first, record_v8::opaque38, 7);
    store_u16le(first, record_v8::opaque46, 0xFFFF);
    // The flag 0x08 alone marks the other station: 0xF7 has each of the other bits set and still
    // shows as run. A stored time of 0 means no time, while 25200 is the very start of 1970.
    return log_v8(h, {
                         first,
                         qso("A,\"B", "\x01\xE9", 7, 4, 0x08, 0),
                         qso("", "", 1, 3, 0xF7, -1262278801), // 1929-12-31 23:59:59
                         qso("W\\X", "599", 0, 0, 0x08, 25200), // 1970-01-01 00:00:00
                     });
}

// Runs logdump in a fresh folder that holds the log as LOG.BIN and is gone on return, so only the
// result can be examined. The argument "log" must find LOG.BIN; a test of standard input passes
// "-" and gives the bytes as input.
RunResult dump(const std::string& log, std::vector<std::string> args, const std::string& input = "")
{
    TempDir dir;
    write_file(dir / "LOG.BIN", log);
    return run_program(program_path("logdump"), args, {.cwd = dir.path(), .input = input});
}

TEST(Logdump, CsvQuotesAndShowsTexts)
{
    RunResult r = dump(fixture(), {"--format=csv", "log"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // A text with a comma or a quote is put in quotes and its quotes are doubled; a backslash
    // needs neither. The control byte 0x01 shows as ? and the byte 0xE9 as é in UTF-8. A band or
    // mode without a name shows as its number.
    EXPECT_TRUE(same_bytes("qso,date,time,band,mode,station,call,text16\n"
                           "1,2024-02-29,23:59:59,20,CW,run,K1ABC,5NN 05\n"
                           "2,,,7,4,other,\"A,\"\"B\",?\xC3\xA9\n"
                           "3,1929-12-31,23:59:59,160,RTTY,run,,\n"
                           "4,1970-01-01,00:00:00,0,0,other,W\\X,599\n",
                           r.out));
}

TEST(Logdump, JsonIsExact)
{
    RunResult r = dump(fixture(), {"-f", "json", "LOG.BIN"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The header is compared in pieces: its start here, a few fields in the middle, and its last
    // text together with the QSOs.
    EXPECT_TRUE(r.out.starts_with("{\"log\": \"LOG.BIN\", \"version\": 8, \"header\": {\"text0\": \"TEST LOG\", "
                                  "\"version_text\": \"ZQ 8.10\", \"word44\": 0, \"word46\": 0, \"station_call\": "
                                  "\"K9ZQ\", \"text80\": \"\", "))
        << r.out;
    for (const char* part : {"\"words248\": [0, 0, 0, 0], \"contest\": {\"row\": 2, \"code\": \"WPX\"}, ",
                             "\"network\": {\"row\": 9, \"code\": null}, ",
                             "\"switches264\": [0, 0, 0, 0, 0, 0, 0, 0], \"switches272\": [0, 0, 0, 0], "}) {
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    }
    const std::string qsos =
        "\"text742\": \"last text of the header\"}, \"qsos\": [\n"
        "{\"qso\": 1, \"date\": \"2024-02-29\", \"time\": \"23:59:59\", \"band\": \"20\", \"mode\": \"CW\", "
        "\"station\": \"run\", \"call\": \"K1ABC\", \"text16\": \"5NN 05\", \"flags\": 0, \"opaque27\": 255, "
        "\"opaque28\": 258, \"opaque34\": 3735928559, \"opaque38\": 7, \"opaque46\": 65535},\n"
        "{\"qso\": 2, \"date\": null, \"time\": null, \"band\": 7, \"mode\": 4, \"station\": \"other\", "
        "\"call\": \"A,\\\"B\", \"text16\": \"\\u0001\\u00e9\", \"flags\": 8, \"opaque27\": 0, \"opaque28\": 0, "
        "\"opaque34\": 0, \"opaque38\": 0, \"opaque46\": 0},\n"
        "{\"qso\": 3, \"date\": \"1929-12-31\", \"time\": \"23:59:59\", \"band\": \"160\", \"mode\": \"RTTY\", "
        "\"station\": \"run\", \"call\": \"\", \"text16\": \"\", \"flags\": 247, \"opaque27\": 0, \"opaque28\": 0, "
        "\"opaque34\": 0, \"opaque38\": 0, \"opaque46\": 0},\n"
        "{\"qso\": 4, \"date\": \"1970-01-01\", \"time\": \"00:00:00\", \"band\": 0, \"mode\": 0, "
        "\"station\": \"other\", \"call\": \"W\\\\X\", \"text16\": \"599\", \"flags\": 8, \"opaque27\": 0, "
        "\"opaque28\": 0, \"opaque34\": 0, \"opaque38\": 0, \"opaque46\": 0}\n"
        "]}\n";
    EXPECT_TRUE(r.out.ends_with(qsos)) << r.out;

    // A header alone is a whole log, and its list of QSOs closes on the same line.
    RunResult empty = dump(bytes_of(make_header_v8("K9ZQ")), {"--format=json", "log"});
    EXPECT_TRUE(empty.out.ends_with("\"qsos\": []}\n")) << empty.out;
}

TEST(Logdump, AdifLeavesOutWhatHasNoValue)
{
    RunResult r = dump(fixture(), {"--format=adif", "log"});
    // QSOs with gaps are still written, but the status is 1. They are QSO 2 without date, band and
    // mode, QSO 3 without a call or a date that ADIF can hold, and QSO 4 without band and mode.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "logdump: 3 QSOs lack a call, date, band or mode that ADIF needs\n");
    EXPECT_TRUE(same_bytes(
        "Exported by logdump 1.0 from the log LOG.BIN\n"
        "<ADIF_VER:5>3.1.6\n<PROGRAMID:5>ZQLOG\n<PROGRAMVERSION:3>1.0\n<EOH>\n"
        "<CALL:5>K1ABC <QSO_DATE:8>20240229 <TIME_ON:6>235959 <BAND:3>20m <MODE:2>CW <STATION_CALLSIGN:4>K9ZQ "
        "<CONTEST_ID:9>CQ-WPX-CW <RST_RCVD:3>5NN <SRX_STRING:2>05 <SRX:2>05 <APP_ZQLOG_STATION:1>0 <EOR>\n"
        "<CALL:4>A,\"B <STATION_CALLSIGN:4>K9ZQ <CONTEST_ID:9>CQ-WPX-CW <SRX_STRING:2>?? <APP_ZQLOG_STATION:1>1 <EOR>\n"
        "<BAND:4>160m <MODE:4>RTTY <STATION_CALLSIGN:4>K9ZQ <CONTEST_ID:9>CQ-WPX-CW <APP_ZQLOG_STATION:1>0 <EOR>\n"
        "<CALL:3>W\\X <QSO_DATE:8>19700101 <TIME_ON:6>000000 <STATION_CALLSIGN:4>K9ZQ <CONTEST_ID:9>CQ-WPX-CW "
        "<RST_RCVD:3>599 <APP_ZQLOG_STATION:1>1 <EOR>\n",
        r.out));
}

TEST(Logdump, TextForAPerson)
{
    RunResult r = dump(fixture(), {"log"});
    EXPECT_EQ(r.status, 0);
    // The six named bands are listed even with no QSOs, and then bands without a name by number,
    // here 0 and 7. QSO 2 leaves date and time blank, and the line of QSO 3, which has no call or
    // exchange, ends after "run" without blanks.
    EXPECT_TRUE(same_bytes("Log:           LOG.BIN (version 8)\n"
                           "QSOs:          4\n"
                           "Station:       K9ZQ\n"
                           "Contest:       WPX   CQ Prefix Test\n"
                           "Mode:          CW    Morse\n"
                           "Category:      SO    Single Operator\n"
                           "Network:       row 9, which has no code\n"
                           "Radio:         NONE\n"
                           "Port:          NONE\n"
                           "text0:         TEST LOG\n"
                           "version_text:  ZQ 8.10\n"
                           "text742:       last text of the header\n"
                           "\n"
                           "Dates and times are the log's clock readings.\n"
                           "\n"
                           "    QSO  Date        Time      Band  Mode  Station  Call              Exchange\n"
                           "      1  2024-02-29  23:59:59    20  CW    run      K1ABC             5NN 05\n"
                           "      2                           7  4     other    A,\"B              ?\xC3\xA9\n"
                           "      3  1929-12-31  23:59:59   160  RTTY  run\n"
                           "      4  1970-01-01  00:00:00     0  0     other    W\\X               599\n"
                           "\n"
                           "Band      Run   Other   Total\n"
                           " 160       1       0       1\n"
                           "  80       0       0       0\n"
                           "  40       0       0       0\n"
                           "  20       1       0       1\n"
                           "  15       0       0       0\n"
                           "  10       0       0       0\n"
                           "   0       0       1       1\n"
                           "   7       0       1       1\n"
                           " All       2       2       4\n",
                           r.out));
}

// LIFT's log of a version 7 log, and the version 7 log itself, show the same.
TEST(Logdump, Version7LogShowsWhatLiftMakesOfIt)
{
    // Codes, a digit and records that LIFT has to translate, so logdump must apply the same rules
    // by itself when it reads version 7.
    LogHeaderV7 h{};
    put_text(h, header_v7::station_call, "K9ZQ");
    put_text(h, header_v7::contest_code, "WPX");
    put_text(h, header_v7::mode_code, "SSB");
    put_text(h, header_v7::network_code, "Rem");
    h[header_v7::digit290.offset] = '3';
    std::vector<QsoRecordV7> records(3);
    for (std::size_t i = 0; i < records.size(); ++i) {
        put_text(records[i], record_v7::call, "DL" + std::to_string(i) + "ABCDEFGHIJKLM");
        put_text(records[i], record_v7::text30, "59");
        // Steps of 61 seconds change both the minute and the second from record to record.
        store_u32le(records[i], record_v7::time, 1732320000u + 61u * static_cast<std::uint32_t>(i));
        // 0x24 is band 4, mode 2. 0x05 has no mode in its high half, which LIFT turns into mode 1,
        // so logdump has to do so as well.
        store_u8(records[i], record_v7::band_mode, static_cast<std::uint8_t>(i == 2 ? 0x05 : 0x24));
        store_u8(records[i], record_v7::flags, static_cast<std::uint8_t>(i % 2 ? 0x08 : 0));
        store_u32le(records[i], record_v7::opaque2, 0x02020202);
    }
    TempDir dir;
    // The same log twice: v7.bin stays as it is, and up.bin is replaced by its version 8 form.
    write_file(dir / "v7.bin", log_v7(h, records));
    write_file(dir / "up.bin", log_v7(h, records));
    ASSERT_EQ(run_program(program_path("lift"), {"up"}, {.cwd = dir.path()}).status, 0);
    for (const char* format : {"--format=json", "--format=text", "--format=adif"}) {
        SCOPED_TRACE(format);
        RunResult v7 = run_program(program_path("logdump"), {format, "v7"}, {.cwd = dir.path()});
        RunResult v8 = run_program(program_path("logdump"), {format, "up.bin"}, {.cwd = dir.path()});
        EXPECT_EQ(v7.status, 0);
        // The first line names the file, and in the text format its version, so the comparison
        // starts at the end of that line. The search begins at character 20, which is still inside
        // the line.
        auto after_name = [](const std::string& out) { return out.substr(out.find('\n', 20)); };
        std::string shown7 = after_name(v7.out);
        std::string shown8 = after_name(v8.out);
        // In JSON the first line also holds the whole header, which must be compared too. The cut
        // is therefore made at "header", after the name and the version.
        if (std::string(format) == "--format=json") {
            EXPECT_TRUE(v7.out.starts_with("{\"log\": \"v7.bin\", \"version\": 7, \"header\": {")) << v7.out;
            shown7 = v7.out.substr(v7.out.find("\"header\""));
            shown8 = v8.out.substr(v8.out.find("\"header\""));
        }
        EXPECT_EQ(shown7, shown8);
    }
}

TEST(Logdump, StandardInputAndFragments)
{
    const std::string log = fixture();
    RunResult named = dump(log, {"-f", "csv", "log"});
    // LOG.BIN is empty here and the log comes through standard input with 3 bytes too many. They
    // bring a warning but no failure, and the QSOs come out as they do from the file.
    RunResult piped = dump("", {"-f", "csv", "-"}, log + "abc");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, named.out);
    EXPECT_EQ(piped.err, "WARNING: ignored 3 trailing bytes that are not a whole record\n");

    RunResult json = dump("", {"--format=json", "-"}, log);
    EXPECT_TRUE(json.out.starts_with("{\"log\": \"-\", \"version\": 8, ")) << json.out.substr(0, 80);

    // No bytes at all is an error, not a log without QSOs.
    RunResult empty = dump("", {"-"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "logdump: -: not a log (0 bytes, shorter than a header)\n");
}

// logdump only reads: any stream it is named is read as standard input is.
TEST(Logdump, StreamsNamedOnTheCommandLine)
{
    const std::string log = fixture();
    const RunResult named = dump(log, {"-f", "csv", "log"});
    {
        SCOPED_TRACE("a FIFO");
        TempDir dir;
        ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
        // Opening a FIFO for writing waits until a reader opens it, so the write needs its own
        // thread; in this one it would block before logdump was started.
        std::thread writer([&] { write_file(dir / "pipe", log); });
        RunResult r = run_program(program_path("logdump"), {"-f", "csv", "pipe"}, {.cwd = dir.path()});
        writer.join();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, named.out);
    }
    {
        SCOPED_TRACE("a process substitution, a link to a pipe");
        TempDir dir;
        write_file(dir / "LOG.BIN", log);
        // <( ) is syntax of bash, which passes the program a path that stands for the pipe. exec
        // puts logdump in the shell's place, so the status is the program's own.
        RunResult r = run_program("/bin/bash", {"-c", "exec '" + program_path("logdump") + "' -f csv <(cat LOG.BIN)"},
                                  {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, named.out);
    }
    {
        SCOPED_TRACE("a character device");
        // The device gives no bytes, so it fails just as an empty standard input does, with its
        // own path in the message.
        RunResult r = run_program(program_path("logdump"), {"/dev/null"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "logdump: /dev/null: not a log (0 bytes, shorter than a header)\n");
    }
}

TEST(Logdump, Failures)
{
    struct Case {
        std::vector<std::string> args;
        std::string err;
        int status;
    };
    // A file that cannot be read ends with 1, a wrong command line with 2 and a hint at --help. A
    // missing log is named as it was looked for, NOLOG.BIN, but a folder as it was typed.
    const Case cases[] = {
        {{"nolog"}, "logdump: NOLOG.BIN: No such file or directory\n", 1},
        {{"folder"}, "logdump: folder: Is a directory\n", 1},
        {{}, "logdump: no log named\nTry 'logdump --help' for more information.\n", 2},
        {{"--format=xml", "log"}, "logdump: invalid value 'xml' for --format: text, csv, json, adif or cabrillo\nTry 'logdump --help' for more information.\n", 2},
        {{"--format=cabrillo", "log"}, "logdump: --format=cabrillo needs --sent=EXCHANGE, the exchange the station sent, e.g. --sent='599 05'\nTry 'logdump --help' for more information.\n", 2},
        {{"--transmitter-id=1", "log"}, "logdump: invalid value '1' for --transmitter-id: auto, always or never\nTry 'logdump --help' for more information.\n", 2},
        {{"--as=9", "log"}, "logdump: invalid value '9' for --as: 7 or 8\nTry 'logdump --help' for more information.\n", 2},
        {{"--width=3", "log"}, "logdump: unrecognized option '--width=3'\nTry 'logdump --help' for more information.\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        TempDir dir;
        std::filesystem::create_directory(dir / "folder");
        write_file(dir / "LOG.BIN", fixture());
        const auto before = list_dir(dir.path());
        RunResult r = run_program(program_path("logdump"), c.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        // A failed run must not leave a file behind.
        EXPECT_EQ(list_dir(dir.path()), before);
    }
}

TEST(Logdump, OutputThatCannotBeWritten)
{
    // Enough QSOs that the output does not fit a pipe's buffer, so the program has to notice that
    // its reader is gone or its disk full.
    std::vector<QsoRecordV8> many(20000, qso("K1ABC", "599", 4, 1, 0, 1709276399));
    TempDir dir;
    write_file(dir / "BIG.BIN", log_v8(make_header_v8("K9ZQ"), many));
    {
        SCOPED_TRACE("a reader that has gone: quiet");
        Started run(program_path("logdump"), {"big"}, dir.path());
        run.close_output();
        RunResult r = run.stop(0);
        EXPECT_EQ(r.err, "");
        // Ending by SIGPIPE or with status 0 are both accepted; what matters is that nothing is
        // written to standard error.
        EXPECT_TRUE(r.signal == SIGPIPE || r.status == 0) << r.signal << " " << r.status;
    }
    {
        SCOPED_TRACE("a full disk");
        // Writing to /dev/full fails with "No space left on device", which must be reported and
        // not lost when the output is closed.
        RunResult r = run_program("/bin/sh", {"-c", "exec '" + program_path("logdump") + "' big >/dev/full"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "logdump: cannot write standard output: No space left on device\n");
    }
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"BIG.BIN"});
}

// The file a sponsor asks for: both stations, serials by band, a
// header line of the operator's in place of the program's, QSOs that
// cannot be written (no band; a call that is not ASCII, or holds a blank,
// which would read back as other fields) and one without an exchange; the
// report and the exchange in their columns, the phone QSO's report 59, the
// one the log keeps no report of given one.
TEST(Logdump, CabrilloForTheSponsor)
{
    const std::int32_t t0 = 1732320000 + 25200; // 2024-11-23 00:00:00
    // The second call is split into two literals because a B right after \xC4 would be read as one
    // more hex digit. The seconds test that minutes are cut, not rounded: t0 + 59 shows as 0000
    // and t0 + 7199 as 0159.
    const std::vector<QsoRecordV8> records = {
        qso("W1AW", "599 05", 4, 1, 0x00, t0 + 59),
        qso("DL1\xC4" "B", "599 14", 3, 1, 0x08, t0 + 61),
        qso("JA1ZZZ", "", 5, 1, 0x00, t0 + 3600),
        qso("VE3XX", "599 04", 0, 1, 0x08, t0 + 3700), // band 0: left out
        qso("G4ABC", "14", 6, 2, 0x08, t0 + 7199),
        qso("W1 AW", "599 05", 4, 1, 0x00, t0 + 7200),
    };
    TempDir dir;
    LogHeaderV8 h = make_header_v8("K9ZQ"); // WPX, CW
    // This row gives CATEGORY-TRANSMITTER: TWO and, by default, the last column with the station's
    // number.
    h[header_v8::category.offset] = 3; // multi-two
    write_file(dir / "LOG.BIN", log_v8(h, records));
    // The operator's CALLSIGN line takes the place of the header's, while the QSO lines keep K9ZQ.
    // A tag with an empty value is allowed.
    write_file(dir / "ops.txt", "CATEGORY-OPERATOR: MULTI-OP\nCALLSIGN: K9ZQ/M\nHQ-CLUB: PVRC\nSOAPBOX:\n");
    write_file(dir / "cty.dat", small_country_file);
    const RunResult r = run_program(program_path("logdump"),
                                    {"--format=cabrillo", "--sent=599 #", "--cabrillo-header=ops.txt", "--cty=cty.dat", "log"},
                                    {.cwd = dir.path()});
    // The status is 1 because QSOs were left out; the warning about a tag and the missing exchange
    // would not cause that alone.
    EXPECT_EQ(r.status, 1);
    // 11 points times 4 prefixes make 44. The score also counts QSOs 2 and 6, which have a band
    // and a mode but no line below. The "#" counts on each band, so the three QSOs written have
    // 001 each.
    EXPECT_TRUE(same_bytes("START-OF-LOG: 3.0\n"
                           "CONTEST: CQ-WPX-CW\n"
                           "CATEGORY-BAND: ALL\n"
                           "CATEGORY-MODE: MIXED\n"
                           "CATEGORY-TRANSMITTER: TWO\n"
                           // CQ WPX, every QSO with a band and mode: 1 + 6 + 3 + 0 + 1
                           // points, prefixes W1, DL1, JA1, G4 (no country: no points)
                           "CLAIMED-SCORE: 44\n"
                           "CREATED-BY: logdump 1.0 (zqlog-tools)\n"
                           "CATEGORY-OPERATOR: MULTI-OP\n"
                           "CALLSIGN: K9ZQ/M\n"
                           "HQ-CLUB: PVRC\n"
                           "SOAPBOX:\n"
                           "QSO: 14000 CW 2024-11-23 0000 K9ZQ          599 001    W1AW          599 05     0\n"
                           "QSO: 21000 CW 2024-11-23 0100 K9ZQ          599 001    JA1ZZZ        599 -      0\n"
                           "QSO: 28000 PH 2024-11-23 0159 K9ZQ          59  001    G4ABC         59  14     1\n"
                           "END-OF-LOG:\n",
                           r.out));
    EXPECT_EQ(r.err, "logdump: ops.txt:3: warning: HQ-CLUB is no tag of Cabrillo 3.0; written as given\n"
                     "logdump: 3 QSOs left out, without a band of the six, a mode of the three, a date or a call, or "
                     "with a call or exchange that Cabrillo cannot hold: QSO 2, 4, 6\n"
                     "logdump: 1 QSOs have no exchange received beyond a report; written as -\n");

    // A log of one station, and the column asked for or not.
    write_file(dir / "ONE.BIN", log_v8(make_header_v8("K9ZQ"), {records[0]}));
    // "auto" leaves the last column out for a log of one station, and "always" writes it, with 0
    // for the run station.
    for (const char* when : {"auto", "always", "never"}) {
        SCOPED_TRACE(when);
        const RunResult one = run_program(program_path("logdump"), {"--format=cabrillo", "--sent=5NN", "--transmitter-id=" + std::string(when), "one"},
                                          {.cwd = dir.path()});
        EXPECT_EQ(one.status, 0) << one.err;
        const std::string line = "QSO: 14000 CW 2024-11-23 0000 K9ZQ          5NN        W1AW          599 05";
        // The newline belongs to what is searched for: without it, a line with the extra column
        // would match too.
        EXPECT_NE(one.out.find(line + (std::string(when) == "always" ? "     0\n" : "\n")), std::string::npos) << one.out;
        EXPECT_NE(one.out.find("CATEGORY-TRANSMITTER: ONE\n"), std::string::npos); // the single operator's
    }
}

// The claimed score where the log can be counted; the operator's own line
// where the header file has one; else a line that says why there is none.
TEST(Logdump, TheClaimedScoreOfTheCabrilloHeader)
{
    // The stored form of 2024-11-23 00:00:00, with the 25200 seconds added.
    const std::int32_t t0 = 1732320000 + 25200;
    const std::vector<QsoRecordV8> records = {qso("W1AW", "599 05", 4, 1, 0x00, t0 + 60), // 0 points
                                              qso("DL1AB", "599 14", 4, 1, 0x00, t0 + 120)}; // 3 points
    // The cases share their two QSOs and differ in the contest row, which decides whether and how
    // the log is scored.
    const auto log_of = [&](std::uint8_t contest) {
        LogHeaderV8 h = make_header_v8("K9ZQ");
        h[header_v8::contest.offset] = contest;
        return log_v8(h, records);
    };
    const std::string install = " (install the package hamradio-files, or name a country file with --cty=FILE)\n";
    struct Case {
        const char* what;
        std::uint8_t contest;
        std::string header_file; // empty: none
        std::vector<std::string> args;
        std::string claimed; // the header's line, empty: none
        std::string err;
        int status;
    };
    // The first score is 3 points times (2 zones + 2 countries) = 12; W1AW brings no points but
    // still a zone and a country. Where a score cannot be had from the log, only its line is
    // missing and the status is 0, but a country file that was named and cannot be used stops the
    // run.
    const Case cases[] = {
        {"CQ World Wide: 3 points, 2 zones and 2 countries", 0, "", {"--cty=cty.dat", "log"}, "CLAIMED-SCORE: 12\n", "", 0},
        {"the operator's line wins, and no country file is read", 0, "CLAIMED-SCORE: 12345\n",
         {"--cty=cty.dat", "log"}, "CLAIMED-SCORE: 12345\n", "", 0},
        {"a contest without rules", 3, "", {"--cty=cty.dat", "log"}, "",
         "logdump: no CLAIMED-SCORE written: no scoring rules for the contest ARRL-DX-CW (scored: CQ World Wide, "
         "CQ WPX, IARU HF)\n",
         0},
        {"a log read once, from standard input", 0, "", {"--cty=cty.dat", "-"}, "",
         "logdump: no CLAIMED-SCORE written: the log is read once from a stream; name the log file to have it "
         "counted\n",
         0},
        {"a country file named that is not there", 0, "", {"--cty=gone.dat", "log"}, "",
         "logdump: gone.dat: No such file or directory" + install, 1},
        {"a country file named that is none", 0, "", {"--cty=LOG.BIN", "log"}, "",
         "logdump: LOG.BIN: not a country file: a record without the eight fields of a country" + install, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "LOG.BIN", log_of(c.contest));
        write_file(dir / "cty.dat", small_country_file);
        std::vector<std::string> args = {"-f", "cabrillo", "--sent=599 05"};
        if (!c.header_file.empty()) {
            write_file(dir / "ops.txt", c.header_file);
            args.push_back("--cabrillo-header=ops.txt");
        }
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The log is given as a file and as standard input in each case; only the case with "-"
        // reads the second.
        const RunResult r =
            run_program(program_path("logdump"), args, {.cwd = dir.path(), .input = log_of(c.contest)});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        // An unusable country file must be found before the first line is written, so standard
        // output is empty.
        if (c.status != 0) {
            EXPECT_EQ(r.out, "");
            continue;
        }
        const std::size_t claimed = r.out.find("CLAIMED-SCORE:");
        // Takes the line with its newline, or nothing where the header has none, so that one
        // comparison serves both.
        EXPECT_EQ(claimed == std::string::npos ? "" : r.out.substr(claimed, r.out.find('\n', claimed) + 1 - claimed),
                  c.claimed);
    }
}

TEST(Logdump, CabrilloHeaderFilesThatAreRefused)
{
    struct Case {
        std::string file;
        std::string err;
    };
    // A line needs a tag in capitals, a colon and a blank before a value; an empty line is refused
    // too. QSO and END-OF-LOG are kept for the program, since a copy from the header file would
    // change the log itself. The message gives the number of the line.
    const Case cases[] = {
        {"NAME: A. Operator\nno colon here\n", "logdump: ops.txt:2: not a header line of the form TAG: value\n"},
        {"name: lower case\n", "logdump: ops.txt:1: not a header line of the form TAG: value\n"},
        {"CLUB:PVRC\n", "logdump: ops.txt:1: not a header line of the form TAG: value\n"},
        {"\n", "logdump: ops.txt:1: not a header line of the form TAG: value\n"},
        {"QSO: 14000 CW 2024-11-23 0000 K9ZQ 599 W1AW 599\n", "logdump: ops.txt:1: QSO is the program's own to write\n"},
        {"CLUB: X\nEND-OF-LOG:\n", "logdump: ops.txt:2: END-OF-LOG is the program's own to write\n"},
        // Read without holding it: the first 64 KiB tell.
        {"CLUB: X\nSOAPBOX: " + std::string(100000, 'x') + "\n",
         "logdump: ops.txt:2: a line longer than 65536 bytes: not a header file\n"},
        {"/dev/zero", "logdump: /dev/zero:1: a line longer than 65536 bytes: not a header file\n"},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters because one of the files is over 100000 bytes long.
        SCOPED_TRACE(c.file.substr(0, 40));
        TempDir dir;
        write_file(dir / "LOG.BIN", fixture());
        // A case that begins with /dev/ is the path itself, not the contents of ops.txt. /dev/zero
        // never ends and has no newline, so only the limit on a line's length stops the reading.
        const bool device = c.file.starts_with("/dev/");
        if (!device)
            write_file(dir / "ops.txt", c.file);
        const RunResult r = run_program(
            program_path("logdump"), {"-f", "cabrillo", "--sent=599", "--cabrillo-header=" + (device ? c.file : "ops.txt"), "log"},
            {.cwd = dir.path()});
        EXPECT_EQ(r.status, 1);
        // The header file is checked before anything is written, so a refusal leaves no half-made
        // Cabrillo log.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// ADIF gives the report its own field, and the exchange after it, a number
// as SRX too, wherever the two read back as the exchange; logload joins
// them again, and the log's exchange comes back as it was.
TEST(Logdump, AdifKeepsTheReportApartAndLoadsBack)
{
    struct Case {
        std::string text16;
        std::uint8_t mode;
        std::string fields; // of the exchange, as written
    };
    // The mode decides what a report is: three characters in CW and RTTY, two on phone. "3 DX" is
    // no number, so it gets no SRX. With two blanks, or one at either end, the text stays whole in
    // SRX_STRING, because joining the parts with one blank would change it.
    const Case cases[] = {
        {"599 05", 1, "<RST_RCVD:3>599 <SRX_STRING:2>05 <SRX:2>05"},
        {"5NN 3 DX", 3, "<RST_RCVD:3>5NN <SRX_STRING:4>3 DX"},
        {"59 14", 2, "<RST_RCVD:2>59 <SRX_STRING:2>14 <SRX:2>14"},
        {"59 14", 1, "<SRX_STRING:5>59 14"}, // two digits are a report on phone only
        {"599", 1, "<RST_RCVD:3>599"},
        {"05 MA", 3, "<SRX_STRING:5>05 MA"},
        // what two fields joined by one blank would not give back
        {"599  05", 1, "<SRX_STRING:7>599  05"},
        {" 599 05", 1, "<SRX_STRING:7> 599 05"},
        {"599 ", 1, "<SRX_STRING:4>599 "},
        {"", 1, ""},
    };
    std::vector<QsoRecordV8> records;
    // One QSO for each case, a minute apart, so the lines of the output follow the order of the
    // cases.
    for (const Case& c : cases)
        records.push_back(qso("W1AW", c.text16, 4, c.mode, 0, 1732320000 + 25200 + 60 * static_cast<std::int32_t>(records.size())));
    TempDir dir;
    write_file(dir / "LOG.BIN", log_v8(make_header_v8("K9ZQ"), records));
    const RunResult adif = run_program(program_path("logdump"), {"-f", "adif", "log"}, {.cwd = dir.path()});
    ASSERT_EQ(adif.status, 0) << adif.err;
    // Goes past "<EOH>" and its newline, six characters, to the first QSO.
    std::size_t at = adif.out.find("<EOH>\n") + 6;
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text16 + "'");
        const std::size_t end = adif.out.find('\n', at);
        const std::string line = adif.out.substr(at, end - at);
        at = end + 1;
        // The exchange's fields stand between the contest and the station. The contest's field
        // with its blank is 24 characters long.
        const std::size_t from = line.find("<CONTEST_ID:9>CQ-WPX-CW ") + 24;
        const std::size_t to = line.find("<APP_ZQLOG_STATION");
        EXPECT_EQ(line.substr(from, to - from), c.fields.empty() ? "" : c.fields + " ");
    }
    write_file(dir / "log.adi", adif.out);
    const RunResult load = run_program(program_path("logload"), {"log.adi", "again"}, {.cwd = dir.path()});
    ASSERT_EQ(load.status, 0) << load.err;
    // Compared as CSV, which shows the exchange as one text, blanks included, and does not contain
    // the name of the log.
    EXPECT_EQ(run_program(program_path("logdump"), {"-f", "csv", "again"}, {.cwd = dir.path()}).out,
              run_program(program_path("logdump"), {"-f", "csv", "log"}, {.cwd = dir.path()}).out);
}

// What "#" counts: by default each band's QSOs in a log of both stations
// (CQ WPX's multi-two rule), the log's in a log of one; or as asked.
TEST(Logdump, CabrilloSerials)
{
    const std::int32_t t0 = 1732320000 + 25200;
    // Bands 4, 3, 4, 3, 4 and stations run, other, other, run, run. Counted by band, the third QSO
    // is the second on band 4 and the fourth the second on band 3; counted by station, they are
    // the other station's second and the run station's second.
    const std::vector<QsoRecordV8> both = {
        qso("W1AW", "599 05", 4, 1, 0x00, t0), qso("W2AW", "599 05", 3, 1, 0x08, t0 + 60),
        qso("W3AW", "599 05", 4, 1, 0x08, t0 + 120), qso("W4AW", "599 05", 3, 1, 0x00, t0 + 180),
        qso("W5AW", "599 05", 4, 1, 0x00, t0 + 240)};
    std::vector<QsoRecordV8> one = both;
    // Clearing the flags makes each QSO one of the run station's, with bands and times unchanged.
    for (QsoRecordV8& r : one)
        r[record_v8::flags.offset] = 0;
    struct Case {
        const char* what;
        const std::vector<QsoRecordV8>* records;
        std::string option; // empty: none
        std::string serials; // of the QSO lines, in turn
    };
    const Case cases[] = {
        {"two stations: by band", &both, "", "001 001 002 002 003"},
        {"one station: the log's", &one, "", "001 002 003 004 005"},
        {"by station", &both, "--serials=station", "001 001 002 002 003"},
        {"by band, one station", &one, "--serials=band", "001 001 002 002 003"},
        {"the log's, two stations", &both, "--serials=log", "001 002 003 004 005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "LOG.BIN", log_v8(make_header_v8("K9ZQ"), *c.records));
        std::vector<std::string> args = {"-f", "cabrillo", "--sent=599 #", "log"};
        // The option comes after the log's name, where it must still be taken as an option.
        if (!c.option.empty())
            args.push_back(c.option);
        const RunResult r = run_program(program_path("logdump"), args, {.cwd = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string serials;
        // The newline in the search keeps to the beginnings of lines. at + 1 steps over it, and 48
        // characters on, after the frequency, mode, date, time, call and report, stands the serial
        // of three digits.
        for (std::size_t at = r.out.find("\nQSO: "); at != std::string::npos; at = r.out.find("\nQSO: ", at + 1))
            serials += (serials.empty() ? "" : " ") + r.out.substr(at + 1 + 48, 3);
        EXPECT_EQ(serials, c.serials) << r.out;
    }
    TempDir dir;
    write_file(dir / "LOG.BIN", log_v8(make_header_v8("K9ZQ"), both));
    const RunResult wrong = run_program(program_path("logdump"), {"-f", "cabrillo", "--sent=599 #", "--serials=op", "log"},
                                        {.cwd = dir.path()});
    // A word that is not one of the choices counts as a wrong command line, so the status is 2.
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, "logdump: invalid value 'op' for --serials: log, station or band\n"
                         "Try 'logdump --help' for more information.\n");
}

// What logdump writes as Cabrillo, logload reads back as the same QSOs: a
// mixed-mode multi-two log, serials by band, its category row.
TEST(Logdump, CabrilloLoadsBackAsTheLog)
{
    const std::int32_t t0 = 1732320000 + 25200;
    // Starts from zeros and sets only what Cabrillo can bring back, since the two logs are
    // compared byte for byte at the end.
    LogHeaderV8 h{};
    put_text(h, header_v8::version_text, "ZQ 8");
    put_text(h, header_v8::station_call, "K9ZQ");
    h[header_v8::contest.offset] = 2; // CQ WPX, CW
    h[header_v8::category.offset] = 3; // multi-two
    // The times are whole minutes because Cabrillo has no seconds. The QSOs are in CW, phone and
    // RTTY although the header's mode row is CW, which is why CATEGORY-MODE reads MIXED.
    std::vector<QsoRecordV8> records = {
        qso("W1AW", "599 005", 4, 1, 0x00, t0 + 60), qso("DL1AB", "599 1234", 3, 1, 0x08, t0 + 120),
        qso("G4ABC", "59 017", 2, 2, 0x08, t0 + 180), qso("JA1XYZ", "599 4", 4, 3, 0x00, t0 + 240)};
    for (QsoRecordV8& r : records)
        r[record_v8::pad49.offset] = 0; // a byte without meaning, which Cabrillo does not carry
    TempDir dir;
    write_file(dir / "LOG.BIN", log_v8(h, records));
    const RunResult cbr = run_program(program_path("logdump"), {"-f", "cabrillo", "--sent=599 #", "log"}, {.cwd = dir.path()});
    ASSERT_EQ(cbr.status, 0) << cbr.err;
    EXPECT_NE(cbr.out.find("CATEGORY-MODE: MIXED\n"), std::string::npos) << cbr.out;
    // Band 2 is written as 3500, padded to five places. On phone the report sent is 59 although
    // --sent says 599, and the 1 at the end marks the other station.
    EXPECT_NE(cbr.out.find("QSO:  3500 PH 2024-11-23 0003 K9ZQ          59  001    G4ABC         59  017    1\n"),
              std::string::npos)
        << cbr.out;
    // The serial is 002 because this is the second QSO on band 4; the ones between are on other
    // bands and have their own count.
    EXPECT_NE(cbr.out.find("QSO: 14000 RY 2024-11-23 0004 K9ZQ          599 002    JA1XYZ        599 4      0\n"),
              std::string::npos)
        << cbr.out;
    write_file(dir / "log.cbr", cbr.out);
    const RunResult load = run_program(program_path("logload"), {"log.cbr", "again"}, {.cwd = dir.path()});
    ASSERT_EQ(load.status, 0) << load.err;
    // The file loaded must equal the one dumped in header and records, so the station flags come
    // back from the last column and the category row from the header lines.
    EXPECT_TRUE(same_bytes(log_v8(h, records), read_file(dir / "AGAIN.BIN")));
}

} // namespace
