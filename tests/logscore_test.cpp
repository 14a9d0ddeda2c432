// logscore: a log's claimed score under each contest's rules (points,
// multipliers per band, dupes, QSOs not scored) from a small country file,
// as text and JSON; its lists; and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "country_fixture.hpp"
#include "fs.hpp"
#include "logs.hpp"
#include "process.hpp"
#include "programs.hpp"
#include "text.hpp"

namespace {

using namespace testing_support;
using namespace logfile;

// 2024-11-23 12:00:00 of the log's clock.
constexpr std::int32_t noon = 1732320000 + 25200 + 12 * 3600;

// One QSO as a test row gives it; contest_log adds the time and leaves the flags at 0. Values
// outside the ranges below are allowed and used: CqWorldWide passes band 0 and mode 7 to get QSOs
// that fall on no band and in no mode.
struct Worked {
    std::string call;
    std::uint8_t band; // 1 160 m ... 6 10 m
    std::uint8_t mode; // 1 CW, 2 SSB, 3 RTTY
    std::string exchange;
};

// A log of the station K9ZQ for the contest and mode rows given.
std::string contest_log(std::uint8_t contest, std::uint8_t mode, const std::vector<Worked>& qsos)
{
    LogHeaderV8 h = make_header_v8("K9ZQ");
    // The header fields are single bytes set by offset. Contest 0 comes out as CQ World Wide, 2 as
    // CQ WPX, 3 as ARRL DX and 13 as IARU HF in the tests below.
    h[header_v8::contest.offset] = contest;
    // The header counts modes from 0 (0 gives the CW contest, 2 the RTTY one), while a QSO record
    // counts from 1 (1 CW, 3 RTTY). A row for an RTTY contest therefore pairs header mode 2 with
    // QSO mode 3.
    h[header_v8::mode.offset] = mode;
    h[header_v8::category.offset] = 3; // multi-two
    std::vector<QsoRecordV8> records;
    std::int32_t t = noon;
    for (const Worked& w : qsos) {
        // The clock moves on before it is used, so QSO n stands at 12:00 plus n minutes: the first
        // at 12:01:00, the third at 12:03:00, the time the list of dupes expects. The times rise
        // with the order of the rows.
        QsoRecordV8 r = make_record_v8({w.call, w.band, 0, t += 60});
        r[record_v8::mode.offset] = w.mode;
        // The exchange is where the zone, the QTH or the HQ station's name comes from, so it
        // decides multipliers as well as points. The longest texts used, such as "599 4 ON" and
        // "599 DARC", are eight characters.
        put_text(r, record_v8::text16, w.exchange);
        records.push_back(r);
    }
    return log_v8(h, records);
}

// Writes the log and the country file into the folder, then runs logscore there. Because the
// folder is the working directory, the relative names in the options resolve in it, and the output
// shows "cty.dat" rather than a temporary path that would change from run to run. Other files a
// run needs, such as a check list, must be written before the call.
RunResult score(const TempDir& dir, const std::string& log, std::vector<std::string> args)
{
    write_file(dir / "LOG.BIN", log);
    write_file(dir / "cty.dat", small_country_file);
    // The country file goes before the test's own options and the log's name after them, so a test
    // passes only what is special to it.
    args.insert(args.begin(), "--cty=cty.dat");
    args.push_back("log");
    return run_program(program_path("logscore"), args, {.cwd = dir.path()});
}

// The end of the sheet's first line, the same for each log made here: the category that
// contest_log sets, then the version and path of the country file that score() hands over. A
// change to any of these changes the expected text of several tests.
const std::string first_line_end = "  multi-two  (country file 2025-01-01: cty.dat)\n";

// Twelve rows, of which four are not scored and leave no trace in the table. The call-less QSO
// does not raise the count on 15 m, and zone 04 of the own call is missing from the three zones on
// 40 m (14, 08 and 31).
TEST(Logscore, CqWorldWide)
{
    const std::vector<Worked> qsos = {
        {"DL1ABC", 4, 1, "599 14"}, // another continent: 3
        {"dl1abc", 4, 1, "599 14"}, // a dupe, letter case aside
        {"W1AW", 4, 1, "599 05"}, // the own country: 0
        {"VE3XX", 4, 1, "599 04"}, // North America, another country: 2
        {"DL1ABC", 3, 1, "599 14"}, // not a dupe on another band
        {"K1ABC/MM", 3, 1, "599 08"}, // at sea: its zone only, 1
        {"KH6/W1ABC", 3, 1, "599 31"}, // where the station is: Hawaii, 3
        {"K9ZQ", 3, 1, "599 04"}, // the own call: not scored
        {"", 5, 1, "599 14"},
        {"XX9XYZ", 5, 1, "599 40"}, // no country: as at sea
        {"JA1ABC", 0, 1, "599 25"},
        {"DL2ABC", 4, 7, "599 14"},
    };
    TempDir dir;
    const RunResult r = score(dir, contest_log(0, 0, qsos), {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // On 20 m the points are 3 + 0 + 0 + 2 = 5, the dupe counting as a QSO but giving nothing; on
    // 40 m 3 + 1 + 3 = 7; on 15 m 1. Zones and countries count anew on each band, 7 + 5 = 12
    // multipliers, so 13 x 12 = 156. K1ABC/MM has no country multiplier, yet only XX9XYZ is
    // reported as a call without a country.
    EXPECT_EQ(r.out, "K9ZQ  CQ-WW-CW" + first_line_end +
                         "Band   QSOs  Dupes  Points  Zones  Countries\n"
                         " 160      0      0       0      0          0\n"
                         "  80      0      0       0      0          0\n"
                         "  40      3      0       7      3          2\n"
                         "  20      4      1       5      3          3\n"
                         "  15      1      0       1      1          0\n"
                         "  10      0      0       0      0          0\n"
                         "Total     8      1      13      7          5\n"
                         "Score  13 points x 12 multipliers = 156\n"
                         "Not scored: 1 QSOs without a call, 1 QSOs with the own call, 1 QSOs on no band of the contest, "
                         "1 QSOs in no mode of the three\n"
                         "Calls without a country: 1 (--list=unknown shows them)\n");

    // The same log again, so the figures must agree with the sheet above. The whole text is
    // compared, which also fixes the order of the keys and the line breaks.
    const RunResult json = score(dir, contest_log(0, 0, qsos), {"--format=json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out,
              "{\"log\": \"LOG.BIN\", \"contest\": \"CQ-WW-CW\", \"country_file\": {\"path\": \"cty.dat\", \"version\": "
              "\"2025-01-01\"}, \"own\": {\"call\": \"K9ZQ\", \"country\": \"United States\", \"prefix\": \"K\", "
              "\"continent\": \"NA\", \"cq_zone\": 4, \"itu_zone\": 7},\n"
              "\"bands\": [\n"
              "{\"band\": \"160\", \"qsos\": 0, \"dupes\": 0, \"points\": 0, \"multipliers\": {\"zones\": 0, \"countries\": 0}},\n"
              "{\"band\": \"80\", \"qsos\": 0, \"dupes\": 0, \"points\": 0, \"multipliers\": {\"zones\": 0, \"countries\": 0}},\n"
              "{\"band\": \"40\", \"qsos\": 3, \"dupes\": 0, \"points\": 7, \"multipliers\": {\"zones\": 3, \"countries\": 2}},\n"
              "{\"band\": \"20\", \"qsos\": 4, \"dupes\": 1, \"points\": 5, \"multipliers\": {\"zones\": 3, \"countries\": 3}},\n"
              "{\"band\": \"15\", \"qsos\": 1, \"dupes\": 0, \"points\": 1, \"multipliers\": {\"zones\": 1, \"countries\": 0}},\n"
              "{\"band\": \"10\", \"qsos\": 0, \"dupes\": 0, \"points\": 0, \"multipliers\": {\"zones\": 0, \"countries\": 0}}\n"
              "],\n"
              "\"total\": {\"qsos\": 8, \"dupes\": 1, \"points\": 13, \"multipliers\": {\"zones\": 7, \"countries\": 5}, "
              "\"multiplier_sum\": 12, \"score\": 156},\n"
              "\"not_scored\": {\"no call\": 1, \"no band\": 1, \"no mode\": 1, \"own call\": 1}, \"no_country\": 1}\n");
}

// Each case exercises a different way to count multipliers: per band with QTHs added, or once in
// the whole log for WPX prefixes.
TEST(Logscore, RttyQthsWpxPrefixesAndIaruHqStations)
{
    struct Case {
        const char* what;
        // As contest_log takes them, so the mode is the header's, counted from 0.
        std::uint8_t contest, mode;
        std::vector<Worked> qsos;
        // Empty, or what goes beyond --cty. The IARU case needs --zone=8 because the country file
        // puts K9ZQ in ITU zone 7; only with the option is 08 the own zone, worth 1 point.
        std::vector<std::string> options;
        std::string contest_name;
        std::string table; // from the heading to the score
    };
    // Sums behind the tables. World Wide RTTY on 20 m: 1 + 1 + 2 + 2 + 3 = 9 points, zones 05, 04
    // and 14, QTHs MA, ON and NF. WPX CW: prefixes DL1 on 40 m, VE3 on 80 m, then W1, K1 and W4 on
    // 20 m, 5 in all; working DL1 and VE3 again on 20 m adds points only. IARU on 20 m: 5 + 1 + 1
    // + 0 + 1 + 3 = 11 points, zones 28, 08 and 04, and DARC once.
    const Case cases[] = {
        {"CQ World Wide RTTY: the QTH of a station in the United States or Canada",
         0,
         2,
         {{"W1AW", 4, 3, "05 MA"}, // same country: 1; the report left out as the 8 bytes need
          {"W1XX", 4, 3, "05 MA"}, // no new multiplier
          {"VE3XX", 4, 3, "599 4 ON"}, // same continent: 2
          {"VA1XX", 4, 3, "05 NL"}, // NL is NF
          {"DL1ABC", 4, 3, "14 DX"}, // DX is no QTH
          {"W1AW", 5, 3, "05 XY"}, // no such state
          {"JA1ABC", 1, 3, "25"}}, // 160 m: the contest has five bands
         {},
         "CQ-WW-RTTY",
         "Band   QSOs  Dupes  Points  Zones  Countries  QTHs\n"
         "  80      0      0       0      0          0     0\n"
         "  40      0      0       0      0          0     0\n"
         "  20      5      0       9      3          3     3\n"
         "  15      1      0       1      1          1     0\n"
         "  10      0      0       0      0          0     0\n"
         "Total     6      0      10      4          4     3\n"
         "Score  10 points x 11 multipliers = 110\n"
         "Not scored: 1 QSOs on no band of the contest\n"},
        {"CQ WPX RTTY: the same continent 2, no North American exception, five bands",
         2,
         2,
         {{"DL1ABC", 3, 3, "599 001"}, // another continent, 40 m: 6
          {"VE3XX", 4, 3, "599 002"}, // the same continent: 2
          {"W1AW", 2, 3, "599 003"}, // the same country: 1 on any band
          {"JA1ABC", 1, 3, "599 004"}}, // 160 m: no band of the contest
         {},
         "CQ-WPX-RTTY",
         "Band   QSOs  Dupes  Points  Prefixes\n"
         "  80      1      0       1         1\n"
         "  40      1      0       6         1\n"
         "  20      1      0       2         1\n"
         "  15      0      0       0         0\n"
         "  10      0      0       0         0\n"
         "Total     3      0       9         3\n"
         "Score  9 points x 3 multipliers = 27\n"
         "Not scored: 1 QSOs on no band of the contest\n"},
        {"CQ WPX: points by band, prefixes once, each on the band first worked",
         2,
         0,
         {{"DL1ABC", 3, 1, "599 001"}, // another continent, low band: 6
          {"DL1ABC", 4, 1, "599 002"}, // high band: 3
          {"VE3XX", 2, 1, "599 003"}, // North America, low band: 4
          {"VE3XX", 4, 1, "599 004"}, // 2
          {"W1AW", 4, 1, "599 005"}, // same country: 1
          {"K1ABC/MM", 4, 1, "599 006"}, // at sea: no points, prefix K1
          {"W1ABC/4", 4, 1, "599 007"}}, // prefix W4
         {},
         "CQ-WPX-CW",
         "Band   QSOs  Dupes  Points  Prefixes\n"
         " 160      0      0       0         0\n"
         "  80      1      0       4         1\n"
         "  40      1      0       6         1\n"
         "  20      5      0       7         3\n"
         "  15      0      0       0         0\n"
         "  10      0      0       0         0\n"
         "Total     7      0      17         5\n"
         "Score  17 points x 5 multipliers = 85\n"},
        {"IARU HF: zones and HQ stations, dupes by band and mode, the own zone given",
         13,
         0,
         {{"DL1ABC", 4, 1, "599 28"}, // another continent: 5
          {"DA0HQ", 4, 1, "599 DARC"}, // an HQ station: 1
          {"DA0HQ", 4, 2, "59 DARC"}, // in another mode: no dupe, no new multiplier
          {"DA0HQ", 4, 2, "59 DARC"}, // a dupe
          {"W1AW", 4, 1, "599 08"}, // the own zone: 1
          {"VE3XX", 4, 1, "599 04"}, // the same continent: 3
          {"K1ABC/MM", 5, 1, "599 08"}}, // at sea, the own zone: 1
         {"--zone=8"},
         "IARU-HF",
         "Band   QSOs  Dupes  Points  Zones  HQ\n"
         " 160      0      0       0      0   0\n"
         "  80      0      0       0      0   0\n"
         "  40      0      0       0      0   0\n"
         "  20      6      1      11      3   1\n"
         "  15      1      0       1      1   0\n"
         "  10      0      0       0      0   0\n"
         "Total     7      1      12      4   1\n"
         "Score  12 points x 5 multipliers = 60\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const RunResult r = score(dir, contest_log(c.contest, c.mode, c.qsos), c.options);
        EXPECT_EQ(r.status, 0) << r.err;
        // The whole output is compared, so a case whose table ends at the score also proves that
        // no "Not scored" line is printed when there is nothing to tell.
        EXPECT_EQ(r.out, "K9ZQ  " + c.contest_name + first_line_end + c.table);
    }
}

TEST(Logscore, TheListsOfDupesAndCallsToCheck)
{
    TempDir dir;
    // Must exist before score() runs the program. The line with # is a remark and not a call.
    write_file(dir / "known.scp", "# real calls\nDL1ABC\nW1AW\n");
    // DL1XYZ is worked on two bands, so it is no dupe, but it is one call to check with both QSO
    // numbers, 4 and 6. XX9XYZ fails on both counts, no country and not in the list, and gets both
    // remarks on one line.
    const std::vector<Worked> qsos = {
        {"DL1ABC", 4, 1, "599 14"}, {"W1AW", 4, 1, "599 05"}, {"DL1ABC", 4, 1, "599 14"},
        {"DL1XYZ", 4, 1, "599 14"}, {"XX9XYZ", 4, 1, "599 14"}, {"DL1XYZ", 3, 1, "599 14"},
    };
    const RunResult r = score(dir, contest_log(0, 0, qsos), {"--list=dupes", "--list=unknown", "--check-list=known.scp"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the end is compared, as the score table is tested elsewhere. With --list=unknown given,
    // the line on calls without a country drops its hint to use that option.
    EXPECT_TRUE(r.out.ends_with("Calls without a country: 1\n"
                                "\n"
                                "Dupes: 1\n"
                                "QSO 3  2024-11-23  12:03:00  20 m  DL1ABC  (first: QSO 1)\n"
                                "\n"
                                "Calls to check: 2 (not in the check list, or of no country)\n"
                                "DL1XYZ  QSO 4, 6  (not in the check list)\n"
                                "XX9XYZ  QSO 5  (no country)  (not in the check list)\n"))
        << r.out;
}

TEST(Logscore, WhatItRefuses)
{
    // Each case is one run that must fail, with the whole error text. Status 1 stands for a file
    // or log that cannot be scored, 2 for a wrong option, where the hint to --help follows.
    struct Case {
        const char* what;
        std::string log;
        std::vector<std::string> options;
        std::string err;
        int status;
    };
    // A log that scores well, so that in the cases using it the option alone is the cause of the
    // refusal.
    const std::string cw = contest_log(0, 0, {{"DL1ABC", 4, 1, "599 14"}});
    const Case cases[] = {
        {"no country file", cw, {"--cty=none.dat"},
         "logscore: none.dat: No such file or directory (install the package hamradio-files, or name a country file "
         "with --cty=FILE)\n",
         1},
        {"a contest without rules here", contest_log(3, 0, {{"DL1ABC", 4, 1, "599 100"}}), {},
         "logscore: no scoring rules for the contest ARRL-DX-CW (scored: CQ World Wide, CQ WPX, IARU HF)\n", 1},
        {"a version 7 log", std::string(398 + 37, '\0'), {}, "LOG.BIN is a version 7 log; lift it first\n", 1},
        {"no log", "notes\n", {}, "LOG.BIN is not a Version 8 log!\n", 1},
        {"a zone no ITU zone", cw, {"--zone=91"},
         "logscore: invalid value '91' for --zone: an ITU zone from 1 to 90\n"
         "Try 'logscore --help' for more information.\n",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::vector<std::string> options = c.options;
        // score() is not used here, since it would put --cty=cty.dat in front of the case's own
        // --cty=none.dat.
        const RunResult r = [&] {
            write_file(dir / "LOG.BIN", c.log);
            write_file(dir / "cty.dat", small_country_file);
            // Only the first option is looked at, so a case with its own --cty must name it first.
            // The test for empty has to come before the access to element 0.
            if (c.options.empty() || !c.options[0].starts_with("--cty"))
                options.insert(options.begin(), "--cty=cty.dat");
            options.push_back("log");
            return run_program(program_path("logscore"), options, {.cwd = dir.path()});
        }();
        EXPECT_EQ(r.status, c.status);
        // A refusal prints no part of a sheet.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        // Nothing is left behind in the folder beyond the two files laid out; cty.dat is there
        // even in the case that names none.dat.
        EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"LOG.BIN", "cty.dat"}));
    }
}

} // namespace
