// bandcut: the log split into its six band logs, the prompt and its
// replies, the screen on a terminal and off it, the failure lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "fs.hpp"
#include "logs.hpp"
#include "process.hpp"
#include "programs.hpp"
#include "terminal.hpp"

namespace {

using namespace testing_support;
using logfile::QsoRecordV8;

// The blanks that pad each line are part of the output, and the tests compare them too.
const std::string banner = std::string(17, ' ') + "BANDCUT VERSION 1.0" + std::string(39, ' ') + "\n" +
    "This program splits a ZQ contest file into a individual band files" + std::string(5, ' ') + "\n" +
    "The original file is not changed." + std::string(39, ' ') + "\n";
const std::string prompt = "Enter file name (no extension) : ";
const std::string heading = "160      80      40      20      15      10";
// In the order of the band byte, which counts from 1: byte 1 goes to 160.bin, byte 4 to 20.bin,
// byte 6 to 10.bin. The heading and the lists of counts follow the same order.
const std::vector<std::string> band_files = {"160.bin", "80.bin", "40.bin", "20.bin", "15.bin", "10.bin"};

// The band logs a log should give: its header (1024 bytes, zero-padded),
// then each band's records in log order.
std::map<std::string, std::string> band_logs_of(const std::string& log)
{
    std::string header = log.substr(0, 1024);
    header.resize(1024, '\0');
    std::map<std::string, std::string> logs;
    // Each band starts with the header, so a band without QSOs is still expected as a log of 1024
    // bytes.
    for (const std::string& f : band_files)
        logs[f] = header;
    // The condition leaves out a fragment at the end: after three records and 49 more bytes, the
    // fourth turn would need 50. The band is the byte at offset 24 of a record. With at(), a band
    // of 0 or 7 throws instead of reaching past the six names.
    for (std::size_t at = 1024; at + 50 <= log.size(); at += 50)
        logs[band_files.at(static_cast<unsigned char>(log[at + 24]) - 1)] += log.substr(at, 50);
    return logs;
}

// Looks only at the files named in expected; a stray file in the folder has to be caught by
// comparing list_dir.
void expect_band_logs(const TempDir& dir, const std::map<std::string, std::string>& expected)
{
    for (const auto& [name, bytes] : expected) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(same_bytes(bytes, read_file(dir / name)));
    }
}

// Makes one QSO for each band byte. The index goes into the call and the last field, so no two
// records are alike and a swapped order within a band shows. The bands are not checked, which lets
// a test put in a 7.
std::string log_with_bands(const std::vector<std::uint8_t>& bands)
{
    std::vector<QsoRecordV8> records;
    for (std::size_t i = 0; i < bands.size(); ++i)
        records.push_back(make_record_v8({"C" + std::to_string(i), bands[i], 0, static_cast<std::int32_t>(i)}));
    return log_v8(make_header_v8("K9ZQ"), records);
}

// Builds the row of counts as the program prints it, each count between two blanks starting at a
// fixed column, counted from 1. For {2, 1, ...}, " 2 " is padded to 7 characters and " 1 " starts
// at column 8. resize would also cut a count too wide for its column: the first has room for five
// digits.
std::string counts_line(const std::vector<int>& counts)
{
    const int columns[] = {1, 8, 16, 24, 32, 40};
    std::string line;
    for (std::size_t b = 0; b < 6; ++b) {
        line.resize(static_cast<std::size_t>(columns[b] - 1), ' ');
        line += " " + std::to_string(counts[b]) + " ";
    }
    return line;
}

TEST(Bandcut, SplitsIntoTheSixBandLogs)
{
    const std::string header = bytes_of(make_header_v8("K9ZQ"));
    struct Case {
        const char* what;
        std::string log;
        std::string replies;
        std::vector<int> counts;
        std::string warning; // on standard error
    };
    // The counts are written by hand, not taken from band_logs_of, so the two check each other. In
    // the first case bands 1 and 6 come twice, 4 three times and the rest once, ten records in
    // all. In the third, a comma and text behind the closing quote are each refused, and the last
    // reply is taken.
    const Case cases[] = {
        {"bands in mixed order", log_with_bands({4, 1, 6, 4, 2, 3, 5, 4, 6, 1}), "mylog\n", {2, 1, 1, 3, 1, 2}, ""},
        {"name typed with extension, blanks and quotes", log_with_bands({3, 3}), "  \"mylog.bin\"  \n",
         {0, 0, 2, 0, 0, 0}, ""},
        {"refused replies are asked again", log_with_bands({2}), "a,b\n\"mylog\"x\nMYLOG.BIN  \n",
         {0, 1, 0, 0, 0, 0}, ""},
        {"header only", header, "mylog\n", {0, 0, 0, 0, 0, 0}, ""},
        {"short header, with its version mark", header.substr(0, 300), "mylog\n", {0, 0, 0, 0, 0, 0}, ""},
        {"fragment after the records", log_with_bands({5, 5, 1}) + std::string(49, 'x'), "mylog\n",
         {1, 0, 0, 0, 2, 0}, "WARNING: ignored 49 trailing bytes that are not a whole record\n"},
        {"21 records", log_with_bands(std::vector<std::uint8_t>(21, 6)), "mylog\n", {0, 0, 0, 0, 0, 21}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "MYLOG.BIN", c.log);
        // These are longer than any band log expected here, so a program that wrote over them
        // without shortening them would leave a tail of dots.
        for (const std::string& f : band_files)
            write_file(dir / f, "an earlier band log, longer than the new one will be" + std::string(5000, '.'));

        RunResult r = run_program(program_path("bandcut"), {}, {.cwd = dir.path(), .input = c.replies});

        EXPECT_EQ(r.status, 0);
        int total = 0;
        for (int n : c.counts)
            total += n;
        std::string redo;
        // Each reply but the last is a refused one: three line ends give two rounds of the message
        // and a new prompt. The replies come from a pipe and are not echoed, so the prompt is
        // followed directly by a line end.
        for (auto n = std::count(c.replies.begin(), c.replies.end(), '\n'); n > 1; --n)
            redo += "Redo from start\n" + prompt + "\n";
        EXPECT_EQ(r.out, banner + prompt + "\n" + redo + heading + "\n" + counts_line(c.counts) + "\n " +
                      std::to_string(total) + " records read\n");
        EXPECT_EQ(r.err, c.warning);
        expect_band_logs(dir, band_logs_of(c.log));
        EXPECT_TRUE(same_bytes(c.log, read_file(dir / "MYLOG.BIN")));
    }
}

// Each of these runs must end with status 1, give its reason on standard error and leave the
// folder as it was, whether it fails at the name or in the middle of the records.
TEST(Bandcut, RunsThatEndWithAMessage)
{
    // The third record has a band that does not exist, so two good records have been read when the
    // run fails.
    const std::string log = log_with_bands({1, 2, 7, 3});
    struct Case {
        const char* what;
        std::string replies;
        std::string screen; // what the screen shows after the accepted reply's line
        std::string err;
    };
    const Case cases[] = {
        {"a name that does not exist", "nolog\n", "", "File not found\nbandcut: NOLOG.BIN: No such file or directory\n"},
        {"a folder that does not exist", "nodir/mylog\n", "",
         "Path not found\nbandcut: nodir/MYLOG.BIN: No such file or directory\n"},
        {"a folder in place of the log", "folder\n", "", "Bad file name\nbandcut: FOLDER.BIN: Is a directory\n"},
        {"the log is one of the band logs", "160\n", "", "File already open\n"},
        {"the same, typed in other case", "80.Bin\n", "", "File already open\n"},
        {"a band byte out of range: the earlier band logs stay", "mylog\n", heading + "\n",
         "Bad file name or number\nRecord 3 has band 7\n"},
        {"an empty reply", "  \n", "", "bandcut: no log name given\n"},
        {"a version 7 log", "v7\n", "", "V7.BIN is not a Version 8 log!\n"},
        {"an empty file", "empty\n", "", "EMPTY.BIN is not a Version 8 log!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "MYLOG.BIN", log);
        // The size of a version 7 log with one QSO: 398 bytes of header and 37 of record.
        write_file(dir / "V7.BIN", std::string(398 + 37, 'x'));
        write_file(dir / "EMPTY.BIN", "");
        std::filesystem::create_directory(dir / "FOLDER.BIN");
        // Earlier band logs: a log named as one of them passes the version test.
        const std::string earlier = log_with_bands({6});
        for (const std::string& f : band_files)
            write_file(dir / f, earlier);
        const auto before = list_dir(dir.path());

        RunResult r = run_program(program_path("bandcut"), {}, {.cwd = dir.path(), .input = c.replies});

        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, banner + prompt + "\n" + c.screen);
        EXPECT_EQ(r.err, c.err);
        // Comparing the names also catches a half-written file left behind, such as 20.bin.new;
        // the loop after it checks that the old band logs were not touched.
        EXPECT_EQ(list_dir(dir.path()), before);
        for (const std::string& f : band_files)
            EXPECT_EQ(read_file(dir / f), earlier);
    }
}

TEST(Bandcut, EndOfInputAtThePromptCreatesNothing)
{
    // Input that ends at once, after a refused reply, and within a refused reply that has no line
    // end. The last must still be judged as a reply.
    for (std::string input : {"", "a,b\n", "\"x\"y"}) {
        SCOPED_TRACE("[" + input + "]");
        TempDir dir;
        write_file(dir / "MYLOG.BIN", log_with_bands({1}));
        RunResult r = run_program(program_path("bandcut"), {}, {.cwd = dir.path(), .input = input});
        EXPECT_EQ(r.status, 1);
        const std::string asked_again = input.empty() ? "" : prompt + "\nRedo from start\n";
        EXPECT_EQ(r.out, banner + asked_again + prompt + "\n");
        EXPECT_EQ(r.err, "bandcut: no log name given\n");
        EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"MYLOG.BIN"});
    }
}

// All 200 QSOs are on band 4, so 20.bin would need 1024 + 200 * 50 = 11024 bytes and meets the
// limit of 5000, while the other five logs, headers only, stay below it. The limit plays the full
// disk, hence the system's reason "File too large". No counts are printed after the heading.
TEST(Bandcut, FullDiskWhileWritingABandLog)
{
    TempDir dir;
    write_file(dir / "MYLOG.BIN", log_with_bands(std::vector<std::uint8_t>(200, 4)));
    RunResult r = run_program(program_path("bandcut"), {}, {.cwd = dir.path(), .input = "mylog\n", .file_size_limit = 5000});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner + prompt + "\n" + heading + "\n");
    EXPECT_EQ(r.err, "Disk full\nbandcut: cannot write 20.bin.new: File too large\n");
}

// Counts how often the program goes back to the saved cursor position to print the counts again:
// once after every 20 records and once at the end. So 19 records give 1, 20 and 21 give 2, and 40
// give 3.
TEST(Bandcut, RefreshesTheCountsEveryTwentyRecordsOnATerminal)
{
    struct Case {
        std::size_t records;
        std::size_t refreshes;
    };
    for (Case c : {Case{19, 1}, Case{20, 2}, Case{21, 2}, Case{40, 3}}) {
        SCOPED_TRACE(c.records);
        TempDir dir;
        write_file(dir / "MYLOG.BIN", log_with_bands(std::vector<std::uint8_t>(c.records, 2)));
        TerminalRun t = run_on_terminal(program_path("bandcut"), dir.path(), prompt, "mylog\n");
        EXPECT_EQ(t.status, 0);
        std::size_t returns = 0;
        // ESC 8 returns to the cursor position saved by ESC 7. The literal is split because \x
        // takes every hex digit that follows, and would read the 8 as part of the number.
        for (std::size_t at = t.output.find("\x1b" "8"); at != std::string::npos; at = t.output.find("\x1b" "8", at + 1))
            ++returns;
        EXPECT_EQ(returns, c.refreshes);
    }
}

TEST(Bandcut, TerminalBytes)
{
    TempDir dir;
    write_file(dir / "MYLOG.BIN", log_with_bands({1, 2, 2, 6}));
    TerminalRun t = run_on_terminal(program_path("bandcut"), dir.path(), prompt, "mylog\n");
    EXPECT_EQ(t.status, 0);
    // The screen is cleared and coloured before the banner, the cursor is saved below the heading,
    // and the colours are reset at the very end. Four records are too few for a refresh on the
    // way, so there is a single return to the saved position. The reply shows up because the
    // terminal echoes it.
    std::string expected = "\x1b[2J\x1b[H\x1b[96;44m" + banner + prompt + "mylog\n" + heading + "\n\x1b" "7" +
        "\x1b" "8" + counts_line({1, 2, 0, 0, 0, 1}) + "\n 4 records read\n\x1b[0m";
    expected = std::regex_replace(expected, std::regex("\n"), "\r\n"); // the terminal's own line ends
    EXPECT_TRUE(same_bytes(expected, t.output));
}

// The colour conventions: on a terminal that is dumb or unnamed, or with
// NO_COLOR set, the screen is the plain text, as on a pipe.
TEST(Bandcut, NoEscapesWhereColourIsNotWanted)
{
    // NO_COLOR counts even when its value is empty, and the entry without an equals sign stands
    // for a TERM that is not set.
    const std::vector<std::vector<std::string>> environments = {{"NO_COLOR=1"}, {"NO_COLOR="}, {"TERM=dumb"}, {"TERM"}};
    for (const auto& env : environments) {
        SCOPED_TRACE(env[0]);
        TempDir dir;
        write_file(dir / "MYLOG.BIN", log_with_bands({1, 2, 2, 6}));
        TerminalRun t = run_on_terminal(program_path("bandcut"), dir.path(), prompt, "mylog\n", {}, env);
        EXPECT_EQ(t.status, 0);
        std::string expected = banner + prompt + "mylog\n" + heading + "\n" + counts_line({1, 2, 0, 0, 0, 1}) +
            "\n 4 records read\n";
        expected = std::regex_replace(expected, std::regex("\n"), "\r\n");
        EXPECT_TRUE(same_bytes(expected, t.output));
    }
}

// A failure's lines go to standard error; on the terminal they come where
// the screen's next line would, in the screen's colours, which then go.
TEST(Bandcut, FailureLinesOnATerminal)
{
    TempDir dir;
    TerminalRun t = run_on_terminal(program_path("bandcut"), dir.path(), prompt, "nolog\n");
    EXPECT_EQ(t.status, 1);
    std::string expected = "\x1b[2J\x1b[H\x1b[96;44m" + banner + prompt +
        "nolog\nFile not found\nbandcut: NOLOG.BIN: No such file or directory\n\x1b[0m";
    expected = std::regex_replace(expected, std::regex("\n"), "\r\n");
    EXPECT_TRUE(same_bytes(expected, t.output));
}

// Removes only colour sequences, those that end in m. A cursor or clearing sequence stays in the
// row and makes the comparison fail.
std::string without_colors(const std::string& row)
{
    return std::regex_replace(row, std::regex("\x1b\\[[0-9;]*m"), "");
}

TEST(Bandcut, WhatTheUserSeesOnTheScreen)
{
    TempDir dir;
    write_file(dir / "MYLOG.BIN", log_with_bands({4, 1, 6, 4, 2, 3, 5, 4, 6, 1}));
    PaneRun pane = run_in_tmux(program_path("bandcut"), dir.path(), prompt, {"two,names", "mylog"});
    // ASSERT and not EXPECT, because the rows are indexed below and a short screen would be read
    // past its end.
    ASSERT_GE(pane.rows.size(), 10u);
    EXPECT_EQ(pane.status, 0);
    // Nine rows from the program, with one refused reply among them, then the shell's row, which
    // shows that the last line was ended properly.
    const std::vector<std::string> seen = {
        std::string(17, ' ') + "BANDCUT VERSION 1.0" + std::string(39, ' '),
        "This program splits a ZQ contest file into a individual band files" + std::string(5, ' '),
        "The original file is not changed." + std::string(39, ' '),
        prompt + "two,names",
        "Redo from start",
        prompt + "mylog",
        heading,
        counts_line({2, 1, 1, 3, 1, 2}),
        " 10 records read",
        "shell",
    };
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(without_colors(pane.rows[i]), seen[i]) << "row " << i + 1;
    // Light cyan on blue from the first banner line on; the shell gets its
    // own colours back.
    EXPECT_TRUE(pane.rows[0].starts_with("\x1b[96m\x1b[44m")) << pane.rows[0];
    // A captured row carries colour codes only where the colour changes. The nine rows share the
    // colours set on the first, so the other eight must have none.
    for (std::size_t i = 1; i < 9; ++i)
        EXPECT_EQ(pane.rows[i], without_colors(pane.rows[i])) << "row " << i + 1;
    EXPECT_EQ(pane.rows[9], "\x1b[39m\x1b[49mshell");
    // Anything further down would be output that the program should not have left.
    for (std::size_t i = 10; i < pane.rows.size(); ++i)
        EXPECT_EQ(pane.rows[i], "") << "row " << i + 1;
}

// The script gives the program a pipe as input while its output stays on the terminal, so the
// program cannot judge one by the other.
TEST(Bandcut, ReplyPipedInWhileTheScreenIsATerminal)
{
    TempDir dir;
    write_file(dir / "MYLOG.BIN", log_with_bands({3, 3, 5}));
    const std::string script = dir / "piped.sh";
    write_file(script, "#!/bin/sh\necho mylog | exec '" + program_path("bandcut") + "'\n");
    // The script is started as a program, which needs the execute permission that a newly written
    // file does not normally have.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    PaneRun pane = run_in_tmux(script, dir.path(), prompt, {});
    ASSERT_GE(pane.rows.size(), 9u);
    EXPECT_EQ(pane.status, 0);
    // Nothing echoes the reply, so the program ends the prompt's line itself.
    EXPECT_EQ(without_colors(pane.rows[3]), prompt);
    // If the line end were missing, the heading would stand behind the prompt and each later row
    // would be one higher.
    EXPECT_EQ(without_colors(pane.rows[4]), heading);
    EXPECT_EQ(without_colors(pane.rows[5]), counts_line({0, 0, 2, 0, 1, 0}));
    EXPECT_EQ(without_colors(pane.rows[6]), " 3 records read");
    // The eighth row: three of banner, then the prompt, the heading, the counts and the total. The
    // shell must get its own colours back here too.
    EXPECT_EQ(pane.rows[7], "\x1b[39m\x1b[49mshell");
}

} // namespace
