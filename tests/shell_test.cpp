// What every program does the same way: the command line, --help and
// --version, the order of its lines, and the reasons it gives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fs.hpp"
#include "logs.hpp"
#include "process.hpp"
#include "programs.hpp"

namespace {

using namespace testing_support;

// Compared byte for byte at the start of ownpurge's output, so the blank line at its end counts
// too. The banner belongs to a run that gets as far as a log: without_a_log expects nothing on
// standard output when ownpurge is given no name.
const std::string ownpurge_banner =
    "OWNPURGE Version 1.0\n"
    "OWNPURGE removes all instances of your own call from a log.\n"
    "An untouched copy of your NAME.BIN file will be left in NAME.OLD.\n"
    "Use your own call as a filler in any QSO you wish to delete.\n"
    "Run OWNPURGE after the contest to remove your own call.\n\n";

// What each program does without a log's name.
struct NoLog {
    std::string out;
    std::string err;
    // 2 where the command line itself is refused, 1 for bandcut, which accepts the empty line,
    // prompts, and fails when no name arrives.
    int status;
};

// Picks the expected result by program name. The texts are compared whole, so padding and line
// ends matter as much as the words.
NoLog without_a_log(const std::string& program)
{
    if (program == "sink")
        return {"SINK Version 1.01\n", "USAGE: filename\n", 2};
    // The runs of spaces after each screen line are part of the expected bytes; trimming them
    // would fail the comparison. The prompt ends in a space and a newline, and the reason goes to
    // standard error, apart from the screen text.
    if (program == "bandcut") // it asks for the name; here its input ends at once
        return {std::string(17, ' ') + "BANDCUT VERSION 1.0" + std::string(39, ' ') + "\n" +
                    "This program splits a ZQ contest file into a individual band files" + std::string(5, ' ') + "\n" +
                    "The original file is not changed." + std::string(39, ' ') + "\n" +
                    "Enter file name (no extension) : \n",
                "bandcut: no log name given\n", 1};
    if (program == "logdump")
        return {"", "logdump: no log named\nTry 'logdump --help' for more information.\n", 2};
    if (program == "logload")
        return {"", "logload: missing operands INPUT and LOG\nTry 'logload --help' for more information.\n", 2};
    // Fallback for a program not named above: a new one added to all_programs() must either print
    // this usage line or get a branch of its own.
    return {"", "USAGE: filename\n", 2};
}

// Runs one table of command lines against every program. All the cases are settled before a log is
// opened, so the operands can name logs that do not exist, and the working folder must still be
// empty afterwards.
TEST(Shell, CommandLineContractOfEveryProgram)
{
    for (const ProgramUnderTest& p : all_programs()) {
        const NoLog no_log = without_a_log(p.name);
        // Declared inside the loop because the table is rebuilt for each program: the expected
        // texts contain its name, its version and its own operands.
        struct Case {
            std::vector<std::string> args;
            // The word "help" is a marker, not expected output: the real text differs by program,
            // so its fixed parts are checked one by one. Any other value is compared exactly, and
            // an empty one means standard output stays silent.
            std::string out; // "help": the help text, checked for its frame
            std::string err;
            int status;
        };
        const std::string try_help = "Try '" + p.name + " --help' for more information.\n";
        // Its operands, and one more than it takes.
        auto with = [&](std::vector<std::string> before, std::vector<std::string> after) {
            // Both lists come in by value, so appending to "before" changes a copy. With
            // p.operands = {"log"}, with({"--bogus"}, {"--version"}) gives --bogus log --version,
            // and with({}, {"extra"}) gives log extra, one operand too many.
            before.insert(before.end(), p.operands.begin(), p.operands.end());
            before.insert(before.end(), after.begin(), after.end());
            return before;
        };
        // The table also fixes which argument wins. --version beats an unknown option that stands
        // before it, and of --version and --help the first one given decides. After "--" even
        // --help is an operand, so it is reported as an extra one instead of printing the help.
        const Case cases[] = {
            {{"--help"}, "help", "", 0},
            {{"-h"}, "help", "", 0},
            {{"--version"}, p.version, "", 0},
            {with({"--version"}, {}), p.version, "", 0},
            // after the name, and over anything else on the line
            {with({}, {"--help"}), "help", "", 0},
            {with({}, {"-h", "extra"}), "help", "", 0},
            {with({"--bogus"}, {"--version"}), p.version, "", 0},
            {{"--version", "--help"}, p.version, "", 0},
            {with({}, {"extra"}), "", p.name + ": extra operand 'extra'\n" + try_help, 2},
            {with({}, {"--", "--help"}), "", p.name + ": extra operand '--help'\n" + try_help, 2},
            {with({}, {"--bogus"}), "", p.name + ": unrecognized option '--bogus'\n" + try_help, 2},
            {{}, no_log.out, no_log.err, no_log.status},
            {{"--bogus"}, "", p.name + ": unrecognized option '--bogus'\n" + try_help, 2},
            {with({"-j"}, {}), "", p.name + ": invalid option -- 'j'\n" + try_help, 2},
            {{"--help=x"}, "", p.name + ": option '--help' doesn't allow an argument\n" + try_help, 2},
        };
        for (const Case& c : cases) {
            std::string line;
            for (const std::string& a : c.args)
                line += " " + a;
            // Names the program and its full command line in a failure message, since the same
            // checks run for every row.
            SCOPED_TRACE(p.name + line);
            TempDir dir;
            RunResult r = run_program(p.path, c.args, {.cwd = dir.path()});
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.err, c.err);
            if (c.out == "help") {
                EXPECT_TRUE(r.out.starts_with("Usage: " + p.name + " [OPTION]... ")) << r.out;
                EXPECT_NE(r.out.find("\n  -h, --help "), std::string::npos) << r.out;
                EXPECT_NE(r.out.find("\n      --version "), std::string::npos) << r.out;
                EXPECT_NE(r.out.find("\nExit status:\n  0  "), std::string::npos) << r.out;
                EXPECT_TRUE(r.out.ends_with("\nSee " + p.name + "(1).\n")) << r.out;
                std::istringstream lines(r.out);
                for (std::string l; std::getline(lines, l);)
                    EXPECT_LE(l.size(), 79u) << l; // within 80 columns
            } else {
                EXPECT_EQ(r.out, c.out);
            }
            // Neither help nor a refused command line may leave a file behind. This relies on a
            // fresh folder for each case.
            EXPECT_TRUE(list_dir(dir.path()).empty());
        }
    }
}

// The project's own sample maker: a name like an option is refused, even
// after "--", rather than made a file of.
TEST(Shell, MakeSampleLogRefusesANameLikeAnOption)
{
    const std::string try_help = "Try 'make-sample-log --help' for more information.\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
        int status;
        // What the folder must hold afterwards, by exact name: a refused command creates nothing,
        // and "./-x" creates a file called "-x", without the "./".
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {{"--help"}, "", 0, {}},
        {{"-x"}, "make-sample-log: invalid option -- 'x'\n" + try_help, 2, {}},
        {{"--", "-x"}, "make-sample-log: refused FILE '-x': write ./-x for a file of that name\n" + try_help, 2, {}},
        {{"./-x", "3"}, "", 0, {"-x"}},
        {{"s.bin", "3x"}, "make-sample-log: not a number of records: '3x'\n" + try_help, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        TempDir dir;
        RunResult r = run_program(make_sample_log_program, c.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(list_dir(dir.path()), c.files);
        if (c.args[0] == "--help") {
            EXPECT_TRUE(r.out.starts_with("Usage: make-sample-log [OPTION]... FILE [RECORDS [one-band]]\n")) << r.out;
        }
    }
}

// An argument that starts with a dash can be a log's name after "--" or behind "./", a lone "--"
// at the end is harmless, and an option is still recognized after the name.
TEST(Shell, OptionsComeAnywhereUpToDoubleDash)
{
    const std::string header = bytes_of(make_header_v8("K9ZQ"));
    struct Case {
        std::vector<std::string> args;
        // Upper case although the argument is lower case: "-x" must find "-X.BIN", with the
        // extension added by the program.
        std::string log; // the file that is purged
    };
    const Case cases[] = {
        {{"--", "-x"}, "-X.BIN"},
        {{"./-x"}, "-X.BIN"},
        {{"x", "--"}, "X.BIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        TempDir dir;
        // One record whose call equals the header's, so the run has exactly one contact to process
        // and one to remove.
        write_file(dir / c.log, header + bytes_of(make_record_v8({"K9ZQ"})));
        RunResult r = run_program(program_path("ownpurge"), c.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.starts_with(ownpurge_banner + "1 calls processed\n1 instances of K9ZQ removed\n")) << r.out;
        // Swaps the last three characters: "-X.BIN" keeps "-X." and becomes "-X.OLD", the saved
        // original.
        EXPECT_TRUE(exists(dir / (c.log.substr(0, c.log.size() - 3) + "OLD")));
    }
    {
        SCOPED_TRACE("an option after the log's name");
        TempDir dir;
        // The stored time 1732345200 is 07:00:00 UTC on 2024-11-23, and the program shows
        // 00:00:00: stored times run seven hours ahead of the displayed ones. Band code 4 is shown
        // as 20.
        write_file(dir / "X.BIN", log_v8(make_header_v8("K9ZQ"), make_records_v8({{"W1AW", 4, 0, 1732345200}})));
        RunResult r = run_program(program_path("logdump"), {"x", "--format=csv"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "qso,date,time,band,mode,station,call,text16\n1,2024-11-23,00:00:00,20,CW,run,W1AW,5NN\n");
    }
}

// Progress lines on standard error, results on standard output: with both in
// one file, the lines come in the order they were printed. --quiet leaves
// out the progress lines and nothing else.
TEST(Shell, BothStreamsInOneFileKeepTheirOrder)
{
    // 250 records, enough for progress lines at 100 and 200 and a total that falls on neither. The
    // own call sits at i = 7, 57, 107, 157 and 207, hence 5 removed. The band code is 1, 2, then
    // 3, changing at i = 100 and 200, which are QSO 101 and 201. The added 25200 seconds are the
    // seven hours between stored and displayed time.
    std::vector<Qso> qsos;
    for (int i = 0; i < 250; ++i)
        qsos.push_back({i % 50 == 7 ? "K9ZQ" : "W" + std::to_string(i), static_cast<std::uint8_t>(1 + i / 100), 0,
                        1732320000 + 25200 + 700 * i});
    std::string log = log_v8(make_header_v8("K9ZQ"), make_records_v8(qsos));
    log += std::string(20, 'x'); // a fragment: its warning comes after the first pass

    struct Case {
        std::string program;
        std::string argument;
        std::string file;
        std::string expected;
    };
    const std::string fragment = "WARNING: ignored 20 trailing bytes that are not a whole record\n";
    // In bandrule's lines the number and call are those of the first contact on the new band, but
    // the time is that of the contact before it: for QSO 101 that is 99 * 700 = 69300 seconds,
    // 19:15:00. The fragment warning appears in its first pass and is not repeated in the second.
    const Case cases[] = {
        {program_path("ownpurge"), "log", "LOG.BIN",
         ownpurge_banner + "100 calls processed\r200 calls processed\r" + fragment +
             "250 calls processed\n5 instances of K9ZQ removed\n"
             "The new modified file is named LOG.BIN.\nThe original LOG.BIN has been saved in LOG.OLD.\n"
             "WARNING: Always keep an untouched original on a floppy for safekeeping!\n"},
        {program_path("bandrule"), "log", "LOG.BIN",
         "100 qso read\r200 qso read\r" + fragment + "\nNow again for run station\n\n" +
             "100 qso read\rBand change    1   QSO:  101   19:15:00   80  W100\n"
             "200 qso read\rBand change    2   QSO:  201   14:41:40   40  W200\n"},
        {program_path("sink"), "log", "log.bin",
         "SINK Version 1.01\n0 calls read\r100 calls read\r200 calls read\r" + fragment +
             "250 calls read\nWARNING: 1 texts were cut to fit version 7 (text742 1)\nModified file in log.bin\nOriginal file in log.old\n"},
    };
    for (const Case& c : cases) {
        // The empty string stands for a run without the option; it is not passed on as an empty
        // argument.
        for (const char* quiet : {"", "-q", "--quiet"}) {
            SCOPED_TRACE(c.program + " " + quiet);
            TempDir dir;
            write_file(dir / c.file, log);
            std::vector<std::string> args = {c.argument};
            if (*quiet)
                args.push_back(quiet);
            // one_stream sends standard error into r.out together with standard output, which is
            // what makes the order of the two visible. Compared separately, lines swapped between
            // the streams would go unnoticed.
            RunResult r = run_program(c.program, args, {.cwd = dir.path(), .one_stream = true});
            EXPECT_EQ(r.status, 0);
            // The closing \r is what tells progress from results: "200 calls processed\r" is
            // dropped under --quiet, while the total "250 calls processed\n" has the same words
            // but ends in a newline and stays. Warnings do not match either.
            const std::string progress_lines = "[0-9]+ (calls processed|calls read|qso read)\r";
            EXPECT_EQ(r.out, *quiet ? std::regex_replace(c.expected, std::regex(progress_lines), "") : c.expected);
        }
    }
}

// Each program first prints its own line, then one of the form "ownpurge: LOG.BIN: Is a
// directory". The test crosses four programs with three ways an open can fail.
TEST(Shell, OpenFailuresGiveTheSystemsReasonOnTheNextLine)
{
    struct Case {
        std::string program;
        std::string line; // the program's own line, %s the log's name
        std::string name; // as the lines show it
    };
    const Case cases[] = {
        {program_path("ownpurge"), "MERGE: cannot open %s...aborting\n", "LOG.BIN"},
        {program_path("bandrule"), "Unable to open %s\n", "LOG.BIN"},
        {program_path("lift"), "Unable to open %s\n", "log.bin"},
        {program_path("sink"), "Unable to open %s\n", "log.bin"},
    };
    struct Kind {
        const char* what;
        const char* reason;
    };
    const Kind kinds[] = {
        {"missing", "No such file or directory"},
        {"directory", "Is a directory"},
        {"unreadable", "Permission denied"},
    };
    for (const Case& c : cases) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(c.program + " " + k.what);
            TempDir dir;
            // The program runs as an unprivileged user, who may not own this folder; without open
            // permissions the folder itself could cause the failure instead of the log.
            std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
            if (std::string(k.what) == "directory")
                std::filesystem::create_directory(dir / c.name);
            // Mode 0 is set after the file is written. It would not stop a privileged user from
            // reading, so the run below drops privileges to get "Permission denied".
            if (std::string(k.what) == "unreadable") {
                write_file(dir / c.name, bytes_of(make_header_v8("K9ZQ")));
                ::chmod((dir / c.name).c_str(), 0);
            }
            // Taken after the setup, so the comparison at the end shows that a failed open neither
            // adds, removes nor renames anything.
            const auto before = list_dir(dir.path());
            RunResult r = run_program(c.program, {"log"}, {.cwd = dir.path(), .unprivileged = true});
            std::string line = c.line;
            line.replace(line.find("%s"), 2, c.name);
            EXPECT_EQ(r.status, 1);
            // Only the end of standard error is compared, which leaves room for whatever a program
            // prints there earlier. The prefix is the file name of the program's path, without its
            // folder.
            EXPECT_TRUE(r.err.ends_with(line + std::filesystem::path(c.program).filename().string() + ": " + c.name +
                                        ": " + k.reason + "\n"))
                << r.err;
            EXPECT_EQ(list_dir(dir.path()), before);
        }
    }
}

TEST(Shell, BandcutTakesTheLogAndAFolderForTheBandLogs)
{
    // Codes 1, 4, 4 and 6 are the 160, 20, 20 and 10 metre bands, which gives the counts 1 0 0 2 0
    // 1 in the screen table.
    std::vector<Qso> qsos = {{"A", 1}, {"B", 4}, {"C", 4}, {"D", 6}};
    const std::string log = log_v8(make_header_v8("K9ZQ"), make_records_v8(qsos));
    const std::string header = bytes_of(make_header_v8("K9ZQ"));
    const std::string screen_end = "160      80      40      20      15      10\n"
                                   " 1      0       0       2       0       1 \n 4 records read\n";
    struct Case {
        std::vector<std::string> args;
        // Relative to the working folder. Without --dir the band logs go there, not next to the
        // log in "contest".
        std::string band_dir; // where the band logs are expected
    };
    const Case cases[] = {
        {{"contest/k9zq"}, "."},
        {{"--dir=bands", "contest/K9ZQ.BIN"}, "bands"},
        {{"--dir", "bands/", "contest/k9zq.bin"}, "bands"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        TempDir dir;
        std::filesystem::create_directory(dir / "contest");
        std::filesystem::create_directory(dir / "bands");
        write_file(dir / "contest/K9ZQ.BIN", log);
        RunResult r = run_program(program_path("bandcut"), c.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0);
        // The table must follow directly on the last line of the introduction, so a name on the
        // command line leaves no room for the prompt.
        EXPECT_TRUE(r.out.ends_with("The original file is not changed." + std::string(39, ' ') + "\n" + screen_end))
            << r.out;
        EXPECT_EQ(r.out.find("Enter file name"), std::string::npos);
        const std::string band = dir / c.band_dir;
        // The header takes 1024 bytes and a record 50. Record A is at 1024, B and C fill 1074 to
        // 1173, so 160.bin gets one record and 20.bin two in their old order. A band without
        // contacts still gets a file, holding the header alone.
        EXPECT_TRUE(same_bytes(header + log.substr(1024, 50), read_file(band + "/160.bin")));
        EXPECT_TRUE(same_bytes(header + log.substr(1074, 100), read_file(band + "/20.bin")));
        EXPECT_TRUE(same_bytes(header, read_file(band + "/80.bin")));
        // Checks the folder that should not be used: "bands" stays empty without --dir, and with
        // it the working folder gains no files.
        if (c.band_dir == ".")
            EXPECT_TRUE(list_dir(dir / "bands").empty());
        else
            EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"bands", "contest"}));
    }
    {
        SCOPED_TRACE("a folder that does not exist");
        TempDir dir;
        write_file(dir / "K9ZQ.BIN", log);
        RunResult r = run_program(program_path("bandcut"), {"--dir=nowhere", "k9zq"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Path not found\nbandcut: nowhere: No such file or directory\n");
        // The missing folder is not created, and no band log is written elsewhere in its place.
        EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"K9ZQ.BIN"});
    }
}

} // namespace
