// bandrule: the band-change rule and its options, both stations' lines on
// the screen and in the report, the progress lines, and the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "fs.hpp"
#include "logs.hpp"
#include "process.hpp"
#include "programs.hpp"

namespace {

using namespace testing_support;

// Printed on the screen after the other station's pass and before the run station's. It is not
// part of the report, and it appears even when neither pass has a line to show, so the output of a
// log with no findings is exactly this text.
const std::string between_passes = "\nNow again for run station\n\n";
// The flag bit that puts a QSO in the other station's pass. The remaining bits do not matter for
// this: 0xF7 has all of them and still counts as run station, 0xFF as other station.
constexpr std::uint8_t other = 0x08;

// The log's time for a time of day on 2024-11-23.
std::int32_t at(const char* hhmmss)
{
    // The fields start at 0, so a text that sscanf can read only in part gives an earlier time
    // rather than an undefined one.
    int h = 0, m = 0, s = 0;
    std::sscanf(hhmmss, "%d:%d:%d", &h, &m, &s);
    // 1732320000 is 2024-11-23 00:00:00 UTC. The added 25200 s are 7 hours, because bandrule shows
    // a log time 7 hours behind UTC. So at("12:00:00") is 19:00:00 UTC and is printed as 12:00:00.
    // A log time of 25199 is, by the same shift, one second before midnight.
    return 1732320000 + 25200 + h * 3600 + m * 60 + s;
}


// Writes the QSOs as LOG.BIN in dir and runs bandrule there. A second call with the same dir
// overwrites the log, so a test that needs the earlier report must read it before running again.
// The options are taken by value because the log's name is appended to them.
RunResult run_on(const TempDir& dir, const std::vector<Qso>& qsos, std::vector<std::string> options = {})
{
    write_file(dir / "LOG.BIN", log_v8(make_header_v8("K9ZQ"), make_records_v8(qsos)));
    options.push_back("log");
    return run_program(program_path("bandrule"), options, {.cwd = dir.path()});
}

// The report's form of screen lines: CR LF, and band names not padded.
std::string as_report(const std::string& screen)
{
    // A two-digit band stands after three spaces on the screen and after two in the report:
    // "12:10:00   40  C" becomes "12:10:00  40  C". A three-digit name such as 160 fills the
    // screen's column, so its line is already in the report's form and does not match. Violation
    // lines have one space after the time and are left alone too. A one-digit band is not
    // converted, so this helper does not suit logs with such bands.
    std::string report = std::regex_replace(screen, std::regex("(\\d\\d:\\d\\d:\\d\\d)   (\\d\\d)  "), "$1  $2  ");
    return std::regex_replace(report, std::regex("\n"), "\r\n");
}

// The classic rule, as the cases pin it down: S is the start of the period on the old band and L
// the time of the last QSO there. If L - S is at least 600 s, the new period starts at L and the
// change is no violation, whatever the new QSO's time. Otherwise the new period starts at S + 600,
// and the change is a violation if the new QSO is earlier than that.
TEST(Bandrule, BandPeriodRule)
{
    struct Case {
        const char* what;
        std::vector<Qso> qsos; // all of the run station
        std::string lines; // what the run station's pass shows
    };
    // In the piling-up case, C at 12:03:00 moves the 40 m period's start to 12:10:00. D at
    // 12:12:00 is only 120 s into that period, so the next one starts at 12:20:00 and E at
    // 12:13:00 is too soon as well. A change that comes too early thus delays the ones after it.
    // In the wrapping case, INT32_MAX + 600 becomes INT32_MIN + 599, shown as 13:55:51. For D the
    // difference L - S wraps to -600, which is below 600, so the period starts at 14:05:51
    // although C's time is the largest possible.
    const Case cases[] = {
        {"first QSO on the new band 600 s after the period began",
         {{"A", 4, 0, at("12:00:00")}, {"B", 4, 0, at("12:09:59")}, {"C", 3, 0, at("12:10:00")}},
         "Band change    1   QSO:    3   12:10:00   40  C\n"},
        {"599 s after",
         {{"A", 4, 0, at("12:00:00")}, {"B", 4, 0, at("12:09:59")}, {"C", 3, 0, at("12:09:59")}},
         "VIOLATION: earliest start time: 12:10:00 C worked at 12:09:59\n"
         "Band change    1   QSO:    3   12:10:00   40  C\n"},
        {"old period of exactly 600 s: the new one starts with its last QSO",
         {{"A", 4, 0, at("12:00:00")}, {"B", 4, 0, at("12:10:00")}, {"C", 3, 0, at("12:30:00")}},
         "Band change    1   QSO:    3   12:10:00   40  C\n"},
        {"quick changes pile up",
         {{"A", 4, 0, at("12:00:00")}, {"B", 4, 0, at("12:02:00")}, {"C", 3, 0, at("12:03:00")},
          {"D", 3, 0, at("12:12:00")}, {"E", 2, 0, at("12:13:00")}},
         "VIOLATION: earliest start time: 12:10:00 C worked at 12:03:00\n"
         "Band change    1   QSO:    3   12:10:00   40  C\n"
         "VIOLATION: earliest start time: 12:20:00 E worked at 12:13:00\n"
         "Band change    2   QSO:    5   12:20:00   80  E\n"},
        {"out of time order after a long period: no violation",
         {{"A", 4, 0, at("12:00:00")}, {"B", 4, 0, at("12:20:00")}, {"C", 3, 0, at("12:05:00")}},
         "Band change    1   QSO:    3   12:20:00   40  C\n"},
        {"a later QSO on the band may be earlier: last_time follows file order",
         {{"A", 4, 0, at("12:00:00")}, {"B", 4, 0, at("12:20:00")}, {"B2", 4, 0, at("12:01:00")},
          {"C", 3, 0, at("12:05:00")}},
         "VIOLATION: earliest start time: 12:10:00 C worked at 12:05:00\n"
         "Band change    1   QSO:    4   12:10:00   40  C\n"},
        {"time 0 shows blanks",
         {{"A", 4, 0, at("12:00:00")}, {"B", 3, 0, 0}},
         "VIOLATION: earliest start time: 12:10:00 B worked at   :  :  \n"
         "Band change    1   QSO:    2   12:10:00   40  B\n"},
        {"one band only, and a single QSO: no line", {{"A", 4, 0, at("12:00:00")}, {"B", 4, 0, at("13:00:00")}}, ""},
        {"band names: ALL, 160, and numbers for 7 to 255",
         {{"A", 1, 0, at("10:00:00")}, {"B", 0, 0, at("11:00:00")}, {"C", 7, 0, at("12:00:00")},
          {"D", 255, 0, at("13:00:00")}, {"E", 1, 0, at("14:00:00")}},
         "Band change    1   QSO:    2   10:10:00  ALL  B\n"
         "Band change    2   QSO:    3   11:00:00    7  C\n"
         "Band change    3   QSO:    4   12:00:00  255  D\n"
         "Band change    4   QSO:    5   13:00:00  160  E\n"},
        {"16-character call, no NUL",
         {{"A", 4, 0, at("12:00:00")}, {"ABCDEFGHIJKLMNOP", 5, 0, at("12:30:00")}},
         "Band change    1   QSO:    2   12:10:00   15  ABCDEFGHIJKLMNOP\n"},
        {"times wrap as signed 32-bit numbers",
         {{"A", 4, 0, INT32_MAX}, {"B", 3, 0, INT32_MIN}, {"C", 3, 0, INT32_MAX}, {"D", 2, 0, -1}},
         "VIOLATION: earliest start time: 13:55:51 B worked at 13:45:52\n"
         "Band change    1   QSO:    2   13:55:51   40  B\n"
         "Band change    2   QSO:    4   14:05:51   80  D\n"},
        {"times before 1970", {{"A", 4, 0, 25199}, {"B", 3, 0, -86400}}, 
         "VIOLATION: earliest start time: 00:09:59 B worked at 17:00:00\n"
         "Band change    1   QSO:    2   00:09:59   40  B\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RunResult r = run_on(dir, c.qsos);
        EXPECT_EQ(r.status, 0);
        // All QSOs are the run station's, so the other station's pass shows nothing and the output
        // begins with the separator.
        EXPECT_EQ(r.out, between_passes + c.lines);
        // Progress goes to the error stream for each 100 records read; these logs are shorter, so
        // nothing may appear there.
        EXPECT_EQ(r.err, "");
    }
}

// The stations' QSOs alternate in the file but are judged apart: O2 is QSO 2 of its own station,
// and its period began with O1, not with R1. O2 comes too soon, which starts its period at
// 12:10:30. Its only QSO lies before that, so O3's period starts at 12:20:30.
TEST(Bandrule, TwoPassesScreenAndReport)
{
    TempDir dir;
    RunResult r = run_on(dir, {
        {"R1", 1, 0x00, at("12:00:00")},
        {"O1", 2, other, at("12:00:30")},
        {"R2", 2, 0xF7, at("12:20:00")}, // all flags but the other station's: run station
        {"O2", 3, 0xFF, at("12:04:00")},
        {"O3", 6, other, at("12:30:00")},
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "VIOLATION: earliest start time: 12:10:30 O2 worked at 12:04:00\n"
              "Band change    1   QSO:    2   12:10:30   40  O2\n"
              "Band change    2   QSO:    3   12:20:30   10  O3\n" +
                  between_passes +
                  "Band change    1   QSO:    2   12:10:00   80  R2\n");
    // The report holds both passes one after the other, with no separator between them.
    EXPECT_TRUE(same_bytes("VIOLATION: earliest start time: 12:10:30 O2 worked at 12:04:00\r\n"
                           "Band change    1   QSO:    2   12:10:30  40  O2\r\n"
                           "Band change    2   QSO:    3   12:20:30  10  O3\r\n"
                           "Band change    1   QSO:    2   12:10:00  80  R2\r\n",
                           read_file(dir / "LOG.TMR")));
}

TEST(Bandrule, ProgressCountsBothStationsInEachPass)
{
    TempDir dir;
    std::vector<Qso> qsos;
    // Every third record is the other station's: 84 of 250, and 166 are the run station's. A pass
    // that counted only its own records would report nothing for the first and 100 once for the
    // second. All QSOs are on one band, so no lines mix with the count.
    for (int i = 0; i < 250; ++i)
        qsos.push_back({"C" + std::to_string(i), 4, static_cast<std::uint8_t>(i % 3 == 0 ? other : 0), at("12:00:00") + i});
    RunResult r = run_on(dir, qsos);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "100 qso read\r200 qso read\r100 qso read\r200 qso read\r");
    EXPECT_EQ(r.out, between_passes);
}

// The program keeps the run station's findings while it reads the log for
// the other station, and reads on for the run station from where its room
// ran out. Swapping the stations must swap the two halves of the output:
// the run station's lines and the progress lines among them come where a
// pass of their own would put them, however many there are.
TEST(Bandrule, RunStationWithManyFindingsShowsAsAFirstPassWould)
{
    std::vector<Qso> qsos;
    std::int32_t time = at("00:00:00");
    int run_qsos = 0;
    // Two of three records are the run station's, 40000 in all, which gives 39999 band changes.
    // The other station has the remaining 20000 and changes band when i / 120 grows by one.
    for (int i = 0; i < 60000; ++i) {
        const bool run_station = i % 3 != 0;
        // The run station changes band with every QSO, most of them too
        // soon; the other station every 40th QSO.
        const auto band = static_cast<std::uint8_t>(run_station ? 1 + run_qsos++ % 2 : 3 + (i / 120) % 2);
        // The product binds first: the step is 100 s plus 0 to 6 minutes, so 100 to 460 s. Times
        // rise strictly, and the whole log covers about 194 days, far from the 32-bit limit.
        time += 100 + i % 7 * 60;
        qsos.push_back({"C" + std::to_string(i), band, static_cast<std::uint8_t>(run_station ? 0 : other), time});
    }
    std::vector<Qso> swapped = qsos;
    // Flipping the one flag bit exchanges the stations and leaves calls, bands, times and file
    // order as they were.
    for (Qso& q : swapped)
        q.flags ^= other;
    const std::vector<std::string> options = {"--per-hour=20", "--summary"};

    TempDir dir;
    RunResult a = run_on(dir, qsos, options);
    // The report is read at once because the next runs write LOG.TMR again.
    const std::string a_report = read_file(dir / "LOG.TMR");
    // With one stream, the progress lines are caught among the findings in the order they were
    // written, so a shift of either against the other shows up as a difference. The first run
    // keeps the streams apart, since its screen lines are compared with the report, which has no
    // progress lines.
    RunOptions one_stream{.cwd = dir.path(), .one_stream = true};
    RunResult a_one = run_program(program_path("bandrule"), {"--per-hour=20", "--summary", "log"}, one_stream);
    write_file(dir / "LOG.BIN", log_v8(make_header_v8("K9ZQ"), make_records_v8(swapped)));
    RunResult b_one = run_program(program_path("bandrule"), {"--per-hour=20", "--summary", "log"}, one_stream);
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b_one.status, 0);

    // Splits the output at the separator, which belongs to neither half. Its first occurrence is
    // the right one, as the findings hold no such text.
    auto halves = [](const std::string& out) {
        const std::size_t at = out.find(between_passes);
        return std::pair(out.substr(0, at), out.substr(at + between_passes.size()));
    };
    // The summary line names its station, which is the one difference that swapping must leave
    // between matching halves. It is renamed before comparing.
    auto renamed = [](std::string text, const char* from, const char* to) {
        return std::regex_replace(text, std::regex(from), to);
    };
    const auto [a_first, a_second] = halves(a_one.out);
    const auto [b_first, b_second] = halves(b_one.out);
    // Guards the test itself: with few changes, the room kept for the run station's findings might
    // never run out, and the comparison below would pass without trying that path.
    EXPECT_NE(a_second.find("Band change 39999 "), std::string::npos) << "fewer band changes than meant";
    // The two comparisons cross over: the first pass of the swapped log treats the same QSOs as
    // the second pass of the original, and the other way round.
    EXPECT_TRUE(same_bytes(renamed(b_first, "Other station:", "Run station:"), a_second));
    EXPECT_TRUE(same_bytes(renamed(b_second, "Run station:", "Other station:"), a_first));

    // The report holds the screen's lines, both stations' in the same order.
    std::string screen = a.out;
    screen.erase(screen.find(between_passes), between_passes.size());
    EXPECT_TRUE(same_bytes(as_report(screen), a_report));
}

TEST(Bandrule, NamesOfTheLogAndTheReport)
{
    struct Case {
        std::string argument;
        std::vector<std::string> files_before;
        std::string log; // the file read
        std::string report; // the file written
    };
    // The name is cut at the first dot after the last slash and put in upper case: "x.y.z" means
    // X.BIN, not X.Y.BIN, while the dot in the directory "cq.ww" cuts nothing and the directory
    // keeps its case. A file whose name differs only in case is found. An existing report keeps
    // its own spelling, as mylog.tmr does; a new one gets the upper-case name.
    const Case cases[] = {
        {"log.bin", {"LOG.BIN"}, "LOG.BIN", "LOG.TMR"},
        {"x.y.z", {"X.BIN", "X.Y.BIN"}, "X.BIN", "X.TMR"},
        {"MyLog", {"mylog.bin"}, "mylog.bin", "MYLOG.TMR"},
        {"mylog", {"mylog.bin", "mylog.tmr"}, "mylog.bin", "mylog.tmr"},
        {"cq.ww/k9zq.bin", {"cq.ww/K9ZQ.BIN", "cq.BIN"}, "cq.ww/K9ZQ.BIN", "cq.ww/K9ZQ.TMR"},
    };
    const std::vector<Qso> qsos = {{"A", 4, 0, at("12:00:00")}, {"B", 3, 0, at("12:30:00")}};
    const std::string line = "Band change    1   QSO:    2   12:10:00   40  B\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        TempDir dir;
        for (const std::string& f : c.files_before) {
            std::filesystem::create_directories(std::filesystem::path(dir / f).parent_path());
            // The files that must not be read hold text that is no log, so picking the wrong one
            // cannot give the expected line. An old report holds it too, and must be replaced
            // entirely.
            write_file(dir / f, f == c.log ? log_v8(make_header_v8(""), make_records_v8(qsos)) : "stale");
        }
        RunResult r = run_program(program_path("bandrule"), {c.argument}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, between_passes + line);
        EXPECT_EQ(read_file(dir / c.report), "Band change    1   QSO:    2   12:10:00  40  B\r\n");
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
            files += entry.is_regular_file();
        // Counts the regular files in all directories. One new file is expected, the report, or
        // none where mylog.tmr was there to be replaced. A leftover temporary file or a second
        // report spelled in another case would make the count too high.
        EXPECT_EQ(files, c.files_before.size() + (c.report == "mylog.tmr" ? 0 : 1));
    }
}

// A log without a whole record, or with only one, is no error: the status stays 0, the separator
// is shown and the report is empty. Bytes after the last whole record bring a warning but are not
// read as a QSO.
TEST(Bandrule, ShortLogs)
{
    const std::string header = bytes_of(make_header_v8("K9ZQ"));
    const std::string qso = bytes_of(make_record_v8({"B", 3, 0, at("12:30:00")}));
    struct Case {
        const char* what;
        std::string log;
        std::string err;
    };
    const Case cases[] = {
        {"shorter than a header, with its version mark", header.substr(0, 700), ""},
        {"header only", header, ""},
        {"a fragment is no record", header + qso + qso.substr(0, 30),
         "WARNING: ignored 30 trailing bytes that are not a whole record\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "LOG.BIN", c.log);
        RunResult r = run_program(program_path("bandrule"), {"log"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, between_passes);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read_file(dir / "LOG.TMR"), "");
    }
}

// Status 2 stands for a wrong command line and 1 for a file that cannot be used.
TEST(Bandrule, Failures)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool log_present;
        bool report_is_directory;
        std::string err;
        int status;
    };
    const Case cases[] = {
        {"no argument", {}, true, false, "USAGE: filename\n", 2},
        {"missing log", {"nolog"}, true, false,
         "Unable to open NOLOG.BIN\nbandrule: NOLOG.BIN: No such file or directory\n", 1},
        {"log is a directory", {"dirlog"}, true, false, "Unable to open DIRLOG.BIN\nbandrule: DIRLOG.BIN: Is a directory\n",
         1},
        {"report cannot be created", {"log"}, true, true, "Unable to create LOG.TMR\nbandrule: LOG.TMR: Is a directory\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The bands differ, so a run that got as far as the rule would print a band change. The
        // empty output expected below therefore shows that the report is opened before anything
        // goes to the screen.
        write_file(dir / "LOG.BIN", log_v8(make_header_v8(""), make_records_v8({{"A", 4}, {"B", 3}})));
        std::filesystem::create_directory(dir / "DIRLOG.BIN");
        if (c.report_is_directory)
            std::filesystem::create_directory(dir / "LOG.TMR");
        // Taken after the directories are made, so that the comparison at the end covers just what
        // bandrule did: a failed run must leave no new file behind.
        auto before = list_dir(dir.path());
        RunResult r = run_program(program_path("bandrule"), c.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(list_dir(dir.path()), before);
    }
}

// The log's trouble is told first, whatever the report's name holds.
TEST(Bandrule, AMissingLogIsToldBeforeTheReportsName)
{
    TempDir dir;
    write_file(dir / "twin.tmr", "one report");
    write_file(dir / "Twin.Tmr", "another");
    const auto before = snapshot(dir.path());
    RunResult r = run_program(program_path("bandrule"), {"twin"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Unable to open TWIN.BIN\nbandrule: TWIN.BIN: No such file or directory\n");
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(Bandrule, FullDiskWhileWritingTheReport)
{
    TempDir dir;
    std::vector<Qso> qsos;
    // The band changes with each QSO, giving 39999 report lines of more than 40 bytes, well over a
    // million in all. The limit of 100000 bytes is thus reached in the middle of writing.
    for (int i = 0; i < 40000; ++i)
        qsos.push_back({"C", static_cast<std::uint8_t>(1 + i % 2), 0, at("12:00:00") + i});
    write_file(dir / "LOG.BIN", log_v8(make_header_v8(""), make_records_v8(qsos)));
    RunResult r = run_program(program_path("bandrule"), {"log"}, {.cwd = dir.path(), .file_size_limit = 100000});
    EXPECT_EQ(r.status, 1);
    // The message names LOG.TMR.new, the file being written when the limit is hit. It is searched
    // for rather than compared, because the error stream also carries the progress lines of a log
    // this long.
    EXPECT_NE(r.err.find("bandrule: cannot write LOG.TMR.new: File too large\n"), std::string::npos) << r.err.substr(0, 200);
}

// With first-qso, the period starts at the first QSO on the band, and a change is too soon if it
// comes less than the minimum after that. The new period starts at the QSO that made the change,
// even when it was a violation. So violations do not pile up: C at 12:03:00 is too soon, but E at
// 12:13:00 is exactly 600 s after it and is allowed.
TEST(Bandrule, SponsorsRulesAsOptions)
{
    // The classic rule's piling-up example.
    const std::vector<Qso> piling = {{"A", 4, 0, at("12:00:00")}, {"B", 4, 0, at("12:02:00")}, {"C", 3, 0, at("12:03:00")},
                                     {"D", 3, 0, at("12:12:00")}, {"E", 2, 0, at("12:13:00")}};
    // at() knows the times of one day only, so a QSO after midnight needs a day added.
    const std::int32_t next_day = 86400;
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::vector<Qso> qsos; // all of the run station
        std::string lines; // the run station's pass
        // Empty unless the summary is asked for: the other station has no QSOs here, but its
        // summary line is printed all the same.
        std::string other_lines = ""; // the other station's pass
    };
    // With --minutes, the seconds are dropped before the rule is applied: 03:12:59 counts as
    // 03:12:00, so 03:22:00 is ten minutes later instead of 9 min 1 s. Changes per hour are
    // counted by clock hour and date, not over any 60 minutes. An hour is judged once it is over,
    // when a change in a later hour comes or the pass ends. That is why its violation follows the
    // hour's own changes and stands before the next change, or before the summary at the end.
    const Case cases[] = {
        {"first-qso: too soon after the first QSO on the band, then long enough",
         {"--period-start=first-qso"},
         {{"A", 4, 0, at("12:00:00")}, {"B", 4, 0, at("12:05:00")}, {"C", 3, 0, at("12:09:59")},
          {"D", 3, 0, at("12:15:00")}, {"E", 4, 0, at("12:20:00")}},
         "VIOLATION: earliest start time: 12:10:00 C worked at 12:09:59\n"
         "Band change    1   QSO:    3   12:09:59   40  C\n"
         "Band change    2   QSO:    5   12:20:00   20  E\n"},
        {"first-qso restarts from the QSO after a violation: the piling-up reads as one violation",
         {"--period-start=first-qso"}, piling,
         "VIOLATION: earliest start time: 12:10:00 C worked at 12:03:00\n"
         "Band change    1   QSO:    3   12:03:00   40  C\n"
         "Band change    2   QSO:    5   12:13:00   80  E\n"},
        {"min-period 0: changes listed, never too soon; classic starts at the last QSO", {"--min-period=0"}, piling,
         "Band change    1   QSO:    3   12:02:00   40  C\n"
         "Band change    2   QSO:    5   12:12:00   80  E\n"},
        {"min-period 0 with first-qso", {"--min-period=0", "--period-start=first-qso"}, piling,
         "Band change    1   QSO:    3   12:03:00   40  C\n"
         "Band change    2   QSO:    5   12:13:00   80  E\n"},
        {"min-period 300", {"--min-period=300"}, piling,
         "VIOLATION: earliest start time: 12:05:00 C worked at 12:03:00\n"
         "Band change    1   QSO:    3   12:05:00   40  C\n"
         "Band change    2   QSO:    5   12:12:00   80  E\n"},
        {"first-qso in seconds: 03:12:59 to 03:22:00 is too soon", {"--period-start=first-qso"},
         {{"A", 4, 0, at("03:12:59")}, {"B", 3, 0, at("03:22:00")}},
         "VIOLATION: earliest start time: 03:22:59 B worked at 03:22:00\n"
         "Band change    1   QSO:    2   03:22:00   40  B\n"},
        {"first-qso in minutes: 03:12 to 03:22 is ten minutes", {"--period-start=first-qso", "--minutes"},
         {{"A", 4, 0, at("03:12:59")}, {"B", 3, 0, at("03:22:00")}},
         "Band change    1   QSO:    2   03:22:00   40  B\n"},
        {"classic in seconds", {},
         {{"A", 4, 0, at("03:12:59")}, {"B", 3, 0, at("03:22:00")}},
         "VIOLATION: earliest start time: 03:22:59 B worked at 03:22:00\n"
         "Band change    1   QSO:    2   03:22:59   40  B\n"},
        {"classic in minutes: times shown cut too; 0 stays no time", {"--minutes"},
         {{"A", 4, 0, at("03:12:59")}, {"B", 3, 0, at("03:22:00")}, {"C", 4, 0, at("03:25:30")}, {"D", 3, 0, 0}},
         "Band change    1   QSO:    2   03:22:00   40  B\n"
         "VIOLATION: earliest start time: 03:32:00 C worked at 03:25:00\n"
         "Band change    2   QSO:    3   03:32:00   20  C\n"
         "VIOLATION: earliest start time: 03:42:00 D worked at   :  :  \n"
         "Band change    3   QSO:    4   03:42:00   40  D\n"},
        {"per-hour: N+1 changes in an hour, then N; the hour's line comes before the change that ends it",
         {"--period-start=first-qso", "--min-period=0", "--per-hour=2"},
         {{"A", 4, 0, at("10:00:00")}, {"B", 3, 0, at("10:05:00")}, {"C", 4, 0, at("10:20:00")},
          {"D", 3, 0, at("10:40:00")}, {"E", 4, 0, at("11:10:00")}, {"F", 3, 0, at("11:50:00")}},
         "Band change    1   QSO:    2   10:05:00   40  B\n"
         "Band change    2   QSO:    3   10:20:00   20  C\n"
         "Band change    3   QSO:    4   10:40:00   40  D\n"
         "VIOLATION: 3 band changes in the hour from 2024-11-23 10:00:00, limit 2\n"
         "Band change    4   QSO:    5   11:10:00   20  E\n"
         "Band change    5   QSO:    6   11:50:00   40  F\n"},
        {"per-hour across midnight", {"--period-start=first-qso", "--min-period=0", "--per-hour=1"},
         {{"A", 4, 0, at("23:40:00")}, {"B", 3, 0, at("23:50:00")}, {"C", 4, 0, at("23:55:00")},
          {"D", 3, 0, at("00:05:00") + next_day}},
         "Band change    1   QSO:    2   23:50:00   40  B\n"
         "Band change    2   QSO:    3   23:55:00   20  C\n"
         "VIOLATION: 2 band changes in the hour from 2024-11-23 23:00:00, limit 1\n"
         "Band change    3   QSO:    4   00:05:00   40  D\n"},
        {"per-hour 0: the last hour is finished at the end of the pass", {"--per-hour=0", "--summary"},
         {{"A", 4, 0, at("12:00:00")}, {"B", 3, 0, at("12:30:00")}},
         "Band change    1   QSO:    2   12:10:00   40  B\n"
         "VIOLATION: 1 band changes in the hour from 2024-11-23 12:00:00, limit 0\n"
         "Run station: 2 QSOs, 1 band changes, 1 violations\n",
         "Other station: 0 QSOs, 0 band changes, 0 violations\n"},
        {"summary counts violations of both kinds", {"--summary", "--per-hour=1"}, piling,
         "VIOLATION: earliest start time: 12:10:00 C worked at 12:03:00\n"
         "Band change    1   QSO:    3   12:10:00   40  C\n"
         "VIOLATION: earliest start time: 12:20:00 E worked at 12:13:00\n"
         "Band change    2   QSO:    5   12:20:00   80  E\n"
         "VIOLATION: 2 band changes in the hour from 2024-11-23 12:00:00, limit 1\n"
         "Run station: 5 QSOs, 2 band changes, 3 violations\n",
         "Other station: 0 QSOs, 0 band changes, 0 violations\n"},
        {"the defaults given are the classic check", {"--period-start=classic", "--min-period=600"}, piling,
         "VIOLATION: earliest start time: 12:10:00 C worked at 12:03:00\n"
         "Band change    1   QSO:    3   12:10:00   40  C\n"
         "VIOLATION: earliest start time: 12:20:00 E worked at 12:13:00\n"
         "Band change    2   QSO:    5   12:20:00   80  E\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RunResult r = run_on(dir, c.qsos, c.options);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // The other station's lines come before the separator because its pass is shown first.
        EXPECT_EQ(r.out, c.other_lines + between_passes + c.lines);
        EXPECT_TRUE(same_bytes(as_report(c.other_lines + c.lines), read_file(dir / "LOG.TMR")));
    }
}

// The numeric limits are tried one step outside the range, and --per-hour also with its value as a
// separate argument. An empty value is an error, not a 0.
TEST(Bandrule, WrongOptionsOpenNothing)
{
    struct Case {
        std::vector<std::string> args;
        std::string first_line;
    };
    const Case cases[] = {
        {{"--per-day=3", "log"}, "bandrule: unrecognized option '--per-day=3'\n"},
        {{"--min-period=-1", "log"}, "bandrule: invalid value '-1' for --min-period: seconds from 0 to 86400\n"},
        {{"--min-period=86401", "log"}, "bandrule: invalid value '86401' for --min-period: seconds from 0 to 86400\n"},
        {{"--min-period=", "log"}, "bandrule: invalid value '' for --min-period: seconds from 0 to 86400\n"},
        {{"--per-hour=x", "log"}, "bandrule: invalid value 'x' for --per-hour: a number from 0 to 65535\n"},
        {{"--per-hour", "65536", "log"}, "bandrule: invalid value '65536' for --per-hour: a number from 0 to 65535\n"},
        {{"--period-start=last", "log"}, "bandrule: invalid value 'last' for --period-start: classic or first-qso\n"},
        {{"--summary=yes", "log"}, "bandrule: option '--summary' doesn't allow an argument\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        TempDir dir;
        write_file(dir / "LOG.BIN", log_v8(make_header_v8(""), make_records_v8({{"A", 4}, {"B", 3}})));
        RunResult r = run_program(program_path("bandrule"), c.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.first_line + "Try 'bandrule --help' for more information.\n");
        // LOG.BIN is a usable log, so a run that ignored the bad option would have left a LOG.TMR
        // beside it.
        EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"LOG.BIN"});
    }
}

// Moves on by one character after each find, so overlapping occurrences would count separately.
// The pieces searched for here cannot overlap themselves.
std::size_t count_of(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// The picture checked by the system's own XML and SVG tools (the README
// names their packages).
RunResult checked_by(const TempDir& dir, const std::string& command)
{
    const RunResult r = run_program("/bin/sh", {"-c", command}, {.cwd = dir.path()});
    // 127 is the shell's status for a command it cannot find. Reporting it separately keeps a
    // missing tool from looking like a faulty picture. The failure does not stop the test, and the
    // caller's own check of the status fails as well.
    if (r.status == 127)
        ADD_FAILURE() << command << ": the tool is not installed (Debian: libxml2-utils, librsvg2-bin)";
    return r;
}

// The contest at a glance: bars (the other station's hatched), stays (a
// one-QSO stay with a dot), band changes, a grid of hours, and red marks,
// each violation titled with its date, time, station and band and the line
// bandrule printed for it; text of 14 px at least; and nothing else of
// bandrule's output changes.
TEST(Bandrule, ThePictureOfTheContest)
{
    const std::vector<Qso> qsos = {
        {"A<&>", 4, 0, at("12:00:00")},  {"B", 4, 0x08, at("12:00:30")}, {"C", 3, 0, at("12:04:00")}, // too soon
        {"D", 3, 0x08, at("12:20:00")},  {"E", 2, 0x08, at("12:40:00")}, // two changes in the hour
        {"F", 3, 0, at("13:30:00")},     {"G\xE9", 4, 0, at("14:10:00")},
    };
    const std::vector<std::string> options = {"--per-hour=1"};
    // One directory for each run, so that the three reports can be compared afterwards: without a
    // picture, with it in a file, and with it on the screen.
    TempDir plain, drawn, to_screen;
    const RunResult without = run_on(plain, qsos, options);
    std::vector<std::string> with_file = options, with_screen = options;
    with_file.insert(with_file.begin(), "--svg=contest.svg");
    with_screen.insert(with_screen.begin(), "--svg=-");
    const RunResult with = run_on(drawn, qsos, with_file);
    const RunResult screen = run_on(to_screen, qsos, with_screen);
    ASSERT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(with.out, without.out);
    EXPECT_EQ(with.err, without.err);
    EXPECT_EQ(read_file(drawn / "LOG.TMR"), read_file(plain / "LOG.TMR"));
    const std::string svg = read_file(drawn / "contest.svg");
    EXPECT_EQ(screen.out, svg); // the picture alone, the lines in the report only
    EXPECT_EQ(read_file(to_screen / "LOG.TMR"), read_file(plain / "LOG.TMR"));

    // Bars of each hour, station and band; a stay for each band's run of
    // QSOs, a line for each band change; the marks with the printed lines.
    EXPECT_EQ(count_of(svg, "class=\"qsos\""), 7u); // 12: two bands run, three other; 13 and 14: one each
    EXPECT_EQ(count_of(svg, "class=\"stay\""), 6u); // run: A, C to F, G; other: B, D, E
    EXPECT_EQ(count_of(svg, "class=\"change\""), 4u);
    // The expected number comes from the run without a picture, so marks and printed lines must
    // agree. Here it is one of each kind: C is too soon, and D and E are two changes in one hour
    // with a limit of 1. G is no violation, since its old period ran from 12:10:00 to 13:30:00.
    EXPECT_EQ(count_of(svg, "class=\"violation\""), count_of(without.out, "VIOLATION: earliest"));
    EXPECT_EQ(count_of(svg, "class=\"crowded\""), count_of(without.out, "band changes in the hour"));
    EXPECT_NE(svg.find("<title>2024-11-23 12:04:00, run station, to 40 m: "
                       "VIOLATION: earliest start time: 12:10:00 C worked at 12:04:00</title>"),
              std::string::npos);
    EXPECT_NE(svg.find("<title>2024-11-23 12:00 to 13:00, other station: "
                       "VIOLATION: 2 band changes in the hour from 2024-11-23 12:00:00, limit 1</title>"),
              std::string::npos);
    EXPECT_EQ(count_of(svg, "class=\"dot\""), 5u); // A, G; B, D, E: one QSO each
    EXPECT_EQ(count_of(svg, "class=\"hour\""), 8u); // 12:00 to 15:00, in each lane
    EXPECT_EQ(count_of(svg, "fill=\"url(#other-station)\""), 4u); // the three of 12:00, and the legend's
    EXPECT_NE(svg.find("hatched: the other station&#39;s QSOs"), std::string::npos);
    // The regex needs a name of its own: the iterator keeps a pointer to it and must not outlive
    // it.
    const std::regex size("font-size=\"([0-9.]+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), size); it != std::sregex_iterator(); ++it)
        EXPECT_GE(std::stod((*it)[1]), 14.0) << (*it)[0];
    EXPECT_EQ(svg.find("A<&>"), std::string::npos); // the log's texts are data
    EXPECT_NE(svg.find("K9ZQ"), std::string::npos);
    // Checked before the tools run, as contest.png is written into the same directory.
    EXPECT_EQ(list_dir(drawn.path()), (std::vector<std::string>{"LOG.BIN", "LOG.TMR", "contest.svg"}));

    const RunResult xml = checked_by(drawn, "xmllint --noout contest.svg");
    EXPECT_EQ(xml.status, 0) << xml.err;
    const RunResult png = checked_by(drawn, "rsvg-convert contest.svg -o contest.png");
    EXPECT_EQ(png.status, 0) << png.err;
    // A PNG file begins with the byte 0x89 and the letters PNG. P is no hex digit, so the escape
    // ends after 89.
    EXPECT_TRUE(read_file(drawn / "contest.png").starts_with("\x89PNG"));
}

// Whatever rule the command line chose, each VIOLATION line printed is one
// red mark whose tooltip is that line, and nothing else is marked.
TEST(Bandrule, ThePictureMarksWhatTheRulesFound)
{
    const std::vector<Qso> qsos = {
        {"A", 4, 0, at("12:00:00")}, {"B", 4, 0, at("12:06:00")}, {"C", 3, 0, at("12:07:00")},
        {"D", 3, 0, at("12:13:00")}, {"E", 4, 0, at("12:14:00")}, {"F", 4, other, at("12:30:00")},
        {"G", 2, other, at("12:31:00")}, {"H", 1, 0, at("13:05:00")},
    };
    struct Case {
        std::vector<std::string> options;
        std::size_t marks;
    };
    // With a minimum of 300 s, C's old period lasted 360 s and E's 420 s, which leaves only G, 60
    // s after F. Without a minimum, just C and E count, as two changes in the hour from 12:00. The
    // last case has the three early changes and that hour, four marks together.
    const Case cases[] = {
        {{}, 3},                          // C, E too soon; G too soon after the other's first QSO
        {{"--period-start=first-qso"}, 3}, // the same, E's earliest from D
        {{"--min-period=300"}, 1},
        {{"--min-period=0", "--per-hour=1"}, 1},
        {{"--period-start=first-qso", "--minutes", "--per-hour=1"}, 4},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& o : c.options) shown += o + " ";
        SCOPED_TRACE(shown);
        TempDir dir;
        std::vector<std::string> options = c.options;
        options.insert(options.begin(), "--svg=-");
        const RunResult r = run_on(dir, qsos, options);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string report = read_file(dir / "LOG.TMR");
        std::size_t printed = 0;
        // The lines are taken from the report because --svg=- gives the screen to the picture.
        // Each ends at its CR, which is cut off since the tooltip does not hold it.
        for (std::size_t at = report.find("VIOLATION"); at != std::string::npos; at = report.find("VIOLATION", at + 1)) {
            const std::string line = report.substr(at, report.find('\r', at) - at);
            // The tooltip must end with the line, so this holds only while each mark stands for
            // one violation. The QSOs are far enough apart that no marks are joined.
            EXPECT_NE(r.out.find(": " + line + "</title>"), std::string::npos) << line;
            ++printed;
        }
        EXPECT_EQ(printed, c.marks) << report;
        // Without this sum, a mark with no printed line behind it would go unnoticed.
        EXPECT_EQ(count_of(r.out, "class=\"violation\"") + count_of(r.out, "class=\"crowded\""), printed);
    }
}

// Marks closer than a few pixels are one, with their count, and a tooltip
// that lists each; a log whose times span decades is drawn over the 14
// days that hold most of its QSOs, and says how many it leaves out.
TEST(Bandrule, ThePictureOfCrowdedMarksAndFarTimes)
{
    std::vector<Qso> qsos;
    for (int i = 0; i < 5; ++i) // four band changes in 40 seconds: each too soon
        qsos.push_back({"C" + std::to_string(i), static_cast<std::uint8_t>(i % 2 ? 3 : 4), 0, at("12:00:00") + 10 * i});
    // LATE, OLD and NEW stay on the band of the last quick QSO, so they add no change and no
    // violation to the four.
    qsos.push_back({"LATE", 4, 0, at("12:00:00") + 30 * 3600}); // 30 hours: an hour is 36 pixels
    qsos.push_back({"OLD", 4, 0, INT32_MIN + 1000});
    qsos.push_back({"NEW", 4, 0, INT32_MAX - 1000});
    TempDir dir;
    const RunResult r = run_on(dir, qsos, {"--svg=-"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of(r.out, "class=\"violation\""), 1u);
    EXPECT_NE(r.out.find("<text class=\"count\" x=\""), std::string::npos);
    EXPECT_NE(r.out.find(">4</text>"), std::string::npos);
    const std::size_t mark = r.out.find("<g class=\"violation\"><title>");
    // Stops here if there is no mark, since substr throws when it starts at npos.
    ASSERT_NE(mark, std::string::npos);
    const std::string tooltip = r.out.substr(mark, r.out.find("</title>", mark) - mark);
    EXPECT_EQ(count_of(tooltip, "VIOLATION: earliest start time"), 4u) << tooltip;
    // Three line breaks between four lines, none after the last.
    EXPECT_EQ(count_of(tooltip, "\n"), 3u);
    EXPECT_NE(r.out.find("2 QSOs outside the 14 days drawn"), std::string::npos);
    // OLD and NEW are some 136 years apart. A grid over that whole span would need more than a
    // million hour lines for each station.
    EXPECT_LT(r.out.size(), 1000000u);
    // Fourteen days have 336 hours and so 337 lines, both ends included, in each of the two lanes:
    // 674 in all, whether a line is marked as an hour or as a day.
    EXPECT_EQ(count_of(r.out, "class=\"hour\"") + count_of(r.out, "class=\"day\""), 2u * (14 * 24 + 1));
}

} // namespace
