// ownpurge: the own call's QSOs dropped, the counts and the summary, a run
// with nothing to drop, and the frame's failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fs.hpp"
#include "logs.hpp"
#include "process.hpp"
#include "programs.hpp"

namespace {

using namespace testing_support;
using logfile::QsoRecordV8;

// Comes out even when the log cannot be opened. A failing run that is expected to print banner
// alone must therefore have printed no summary.
const std::string banner =
    "OWNPURGE Version 1.0\n"
    "OWNPURGE removes all instances of your own call from a log.\n"
    "An untouched copy of your NAME.BIN file will be left in NAME.OLD.\n"
    "Use your own call as a filler in any QSO you wish to delete.\n"
    "Run OWNPURGE after the contest to remove your own call.\n\n";

const std::string floppy = "WARNING: Always keep an untouched original on a floppy for safekeeping!\n";

// Expected text after banner when the log was rewritten. The wording is fixed, so one removal
// still reads "1 instances of K9ZQ removed". log and old are the names on disk, not the name as
// typed.
std::string summary(unsigned processed, unsigned removed, const std::string& call, const std::string& log,
                    const std::string& old)
{
    return std::to_string(processed) + " calls processed\n" + std::to_string(removed) + " instances of " + call +
        " removed\nThe new modified file is named " + log + ".\nThe original " + log + " has been saved in " + old +
        ".\n" + floppy;
}

// A run that removes nothing from a whole log leaves it, and its backup.
std::string unchanged(unsigned processed, const std::string& call, const std::string& log)
{
    return std::to_string(processed) + " calls processed\n0 instances of " + call + " removed\nNothing was changed: " +
        log + " is as it was.\n" + floppy;
}

// 250 QSOs: every 7th carries the own call, and some carry it in another
// letter case or with a suffix, which must stay.
struct Purge {
    std::string log;
    std::string kept;
    unsigned removed = 0;
};

// Builds the log and its expected result side by side, without the program under test. The own
// call falls on i = 3, 10, 17 and so on up to 248, so 36 records are dropped and 214 stay.
Purge purge_fixture()
{
    Purge p;
    auto header = make_header_v8("K9ZQ");
    std::vector<QsoRecordV8> all, kept;
    for (int i = 0; i < 250; ++i) {
        // The first condition that holds wins: 52 and 101 leave remainder 3 on division by 7, so
        // they carry K9ZQ although i % 50 would give them K9ZQ/P and k9zq. Four records of each
        // look-alike remain.
        std::string call = i % 7 == 3 ? "K9ZQ" : i % 50 == 1 ? "k9zq" : i % 50 == 2 ? "K9ZQ/P" : "DL" + std::to_string(i);
        // The time grows by one with each record, so no two records have the same bytes, and a
        // lost, doubled or reordered one shows in the comparison.
        auto r = make_record_v8({call, static_cast<std::uint8_t>(1 + i % 6), 0, 1000000 + i});
        all.push_back(r);
        if (call == "K9ZQ")
            ++p.removed;
        else
            kept.push_back(r);
    }
    p.log = log_v8(header, all);
    p.kept = log_v8(header, kept);
    return p;
}

TEST(Ownpurge, DropsTheOwnCallAndKeepsTheOldLog)
{
    struct Case {
        const char* argument;
        const char* file; // the log as it lies in the folder
        const char* log_name; // as the messages show it
        const char* old_name;
    };
    // The typed extension does not choose the file: MyLog.xyz leads to MYLOG.BIN. The base name
    // ends at its first dot, so k9zq.x.y becomes K9ZQ, while the dot in the folder's name must be
    // left alone. A log named in small letters keeps its name, yet its backup is MYLOG.OLD.
    const Case cases[] = {
        {"mylog", "MYLOG.BIN", "MYLOG.BIN", "MYLOG.OLD"},
        {"mylog.bin", "mylog.bin", "mylog.bin", "MYLOG.OLD"},
        {"MyLog.xyz", "MYLOG.BIN", "MYLOG.BIN", "MYLOG.OLD"},
        {"contest.2024/k9zq.x.y", "contest.2024/K9ZQ.BIN", "contest.2024/K9ZQ.BIN", "contest.2024/K9ZQ.OLD"},
    };
    const Purge p = purge_fixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        TempDir dir;
        std::filesystem::create_directory(dir / "contest.2024");
        write_file(dir / c.file, p.log);
        ::chmod((dir / c.file).c_str(), 0640);

        RunResult r = run_program(program_path("ownpurge"), {c.argument}, {.cwd = dir.path()});

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, banner + summary(250, p.removed, "K9ZQ", c.log_name, c.old_name));
        // Progress goes to standard error once per 100 QSOs, with a carriage return so that each
        // count overwrites the one before. 250 QSOs give 100 and 200.
        EXPECT_EQ(r.err, "100 calls processed\r200 calls processed\r");
        EXPECT_TRUE(same_bytes(p.kept, read_file(dir / c.log_name)));
        EXPECT_TRUE(same_bytes(p.log, read_file(dir / c.old_name)));
        EXPECT_FALSE(exists(dir / (std::string(c.log_name).substr(0, std::string(c.log_name).size() - 3) + "NEW")));
        // The old file lives on as the backup and the log is a new one, so the mode 0640 set above
        // has to be carried over.
        EXPECT_EQ(std::filesystem::status(dir / c.log_name).permissions(),
                  std::filesystem::perms(0640));
    }
}

// --dry-run lists what a run would drop, numbered by place in the log, and
// leaves the folder as it was.
TEST(Ownpurge, DryRunListsAndTouchesNothing)
{
    // The log's clock runs 25200 seconds behind UTC: 1732345200 - 25200 = 1732320000, which is
    // exactly 20050 days of 86400 seconds after the start of 1970.
    const std::int32_t midnight = 1732345200; // 2024-11-23 00:00:00 on the log's clock
    const std::string log = log_v8(make_header_v8("K9ZQ"), make_records_v8({
                                                               {"W1AW", 4, 0, midnight},
                                                               {"K9ZQ", 4, 0x08, midnight + 30},
                                                               {"K9ZQ", 7, 0, 0}, // no band's number, no time
                                                               {"K9ZQ/P", 4, 0, midnight + 60},
                                                               {"K9ZQ", 1, 0, midnight + 3723},
                                                           }));
    for (const char* option : {"--dry-run", "-n"}) {
        SCOPED_TRACE(option);
        TempDir dir;
        write_file(dir / "X.BIN", log);
        write_file(dir / "X.OLD", "an earlier backup");
        const auto before = snapshot(dir.path());
        RunResult r = run_program(program_path("ownpurge"), {"x", option}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        // Numbers count every record from 1, those that stay included, hence 2, 3 and 5. Band 7
        // has no name and is shown as its number, and a time of 0 leaves both columns blank. 3723
        // seconds are 1 hour, 2 minutes and 3 seconds.
        EXPECT_EQ(r.out, banner +
                      "QSO 2  2024-11-23  00:00:30  20  K9ZQ\n"
                      "QSO 3                        7  K9ZQ\n"
                      "QSO 5  2024-11-23  01:02:03  160  K9ZQ\n"
                      "5 calls processed\n"
                      "3 instances of K9ZQ would be removed\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

TEST(Ownpurge, ComparesWholeTextsByTheTextRule)
{
    struct Case {
        const char* what;
        std::string station_call;
        std::vector<std::string> calls;
        // Runs parallel to calls: kept[i] tells whether the record with calls[i] stays, so both
        // lists need the same length.
        std::vector<bool> kept;
    };
    // An empty own call must match empty calls alone, not act as a prefix of W1AW. The
    // 16-character call fills its field and leaves no room for a closing NUL, so the comparison
    // has to stop at the field's end; the 15-character one is a mere prefix and must stay.
    const Case cases[] = {
        {"empty own call drops empty calls only", "", {"", "W1AW", ""}, {false, true, false}},
        {"16-character call ends at its room", "ABCDEFGHIJKLMNOP", {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO"}, {false, true}},
        {"case and suffix count", "K9ZQ", {"k9zq", "K9ZQ/MM", "K9Z", "K9ZQ"}, {true, true, true, false}},
        {"no own call in the log", "K9ZQ", {"W1AW", "N5XX"}, {true, true}},
        {"every QSO is the own call", "K9ZQ", {"K9ZQ", "K9ZQ"}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto header = make_header_v8(c.station_call);
        std::vector<QsoRecordV8> all, kept;
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            all.push_back(make_record_v8({c.calls[i]}));
            if (c.kept[i])
                kept.push_back(all.back());
        }
        write_file(dir / "LOG.BIN", log_v8(header, all));

        RunResult r = run_program(program_path("ownpurge"), {"log"}, {.cwd = dir.path()});

        EXPECT_EQ(r.status, 0);
        const auto count = static_cast<unsigned>(all.size());
        const auto removed = static_cast<unsigned>(all.size() - kept.size());
        EXPECT_EQ(r.out, banner + (removed == 0 ? unchanged(count, c.station_call, "LOG.BIN")
                                                : summary(count, removed, c.station_call, "LOG.BIN", "LOG.OLD")));
        // With every QSO dropped, kept is empty and the log must shrink to its bare header, not
        // vanish.
        EXPECT_TRUE(same_bytes(log_v8(header, kept), read_file(dir / "LOG.BIN")));
        EXPECT_EQ(exists(dir / "LOG.OLD"), removed != 0);
    }
}

TEST(Ownpurge, ShortFilesAndFragments)
{
    const auto header = make_header_v8("K9ZQ");
    const std::string header_bytes = bytes_of(header);
    const std::string w1aw = bytes_of(make_record_v8({"W1AW"}));
    const std::string own = bytes_of(make_record_v8({"K9ZQ"}));
    struct Case {
        const char* what;
        std::string log;
        std::string new_log;
        std::string err;
        unsigned processed, removed;
        std::string shown_call;
    };
    // The own call starts at byte 48, so a header cut at 51 holds K9Z; the new log is filled with
    // zeros to 1024 bytes. In the third case 1024 + 2 * 50 + 17 bytes come in and 1024 + 50 go
    // out: one record and the fragment are dropped. A fragment does not count as processed, even
    // one of 49 bytes that carries the own call.
    const Case cases[] = {
        {"header cut inside the own call", header_bytes.substr(0, 51),
         header_bytes.substr(0, 51) + std::string(1024 - 51, '\0'), "", 0, 0, "K9Z"},
        {"header only", header_bytes, header_bytes, "", 0, 0, "K9ZQ"},
        {"fragment after whole records", header_bytes + w1aw + own + w1aw.substr(0, 17), header_bytes + w1aw,
         "WARNING: ignored 17 trailing bytes that are not a whole record\n", 2, 1, "K9ZQ"},
        {"fragment of 49 bytes only", header_bytes + own.substr(0, 49), header_bytes,
         "WARNING: ignored 49 trailing bytes that are not a whole record\n", 0, 0, "K9ZQ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "LOG.BIN", c.log);

        RunResult r = run_program(program_path("ownpurge"), {"log"}, {.cwd = dir.path()});

        EXPECT_EQ(r.status, 0);
        // Decided by bytes and not by removed: filling up a header or dropping a fragment also
        // rewrites the log, and the summary then reports 0 instances removed.
        const bool changed = c.new_log != c.log;
        EXPECT_EQ(r.out, banner + (changed ? summary(c.processed, c.removed, c.shown_call, "LOG.BIN", "LOG.OLD")
                                           : unchanged(c.processed, c.shown_call, "LOG.BIN")));
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(same_bytes(c.new_log, read_file(dir / "LOG.BIN")));
        EXPECT_EQ(list_dir(dir.path()), changed ? (std::vector<std::string>{"LOG.BIN", "LOG.OLD"})
                                                : (std::vector<std::string>{"LOG.BIN"}));
        if (changed) {
            EXPECT_TRUE(same_bytes(c.log, read_file(dir / "LOG.OLD")));
        }
    }
}

TEST(Ownpurge, CommandLine)
{
    struct Case {
        std::vector<std::string> args;
        // A prefix of standard output; an empty one means that the output is not checked.
        std::string out_starts;
        std::string err;
        int status;
    };
    // Status 2 stands for a missing log name and 1 for a run that failed. A --help after the name
    // wins over the missing log. With no file to match, the messages show the name in capitals
    // with .BIN added.
    const Case cases[] = {
        {{}, "", "USAGE: filename\n", 2},
        {{"--help"}, "Usage: ownpurge [OPTION]... LOG\n", "", 0},
        {{"-h"}, "Usage: ownpurge [OPTION]... LOG\n", "", 0},
        {{"--version"}, "OWNPURGE Version 1.0\n", "", 0},
        {{"nolog", "--help"}, "Usage: ownpurge [OPTION]... LOG\n", "", 0},
        {{"nolog"}, banner, "MERGE: cannot open NOLOG.BIN...aborting\nownpurge: NOLOG.BIN: No such file or directory\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        TempDir dir;
        RunResult r = run_program(program_path("ownpurge"), c.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.substr(0, c.out_starts.size()), c.out_starts);
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(list_dir(dir.path().string()).empty());
    }
}

// Run again on the log it purged, ownpurge finds nothing to remove: the log,
// and the backup that is the only untouched original, stay as they are.
TEST(Ownpurge, ASecondRunChangesNothing)
{
    TempDir dir;
    const Purge p = purge_fixture();
    write_file(dir / "LOG.BIN", p.log);
    ASSERT_EQ(run_program(program_path("ownpurge"), {"log"}, {.cwd = dir.path()}).status, 0);
    const auto before = snapshot(dir.path());
    RunResult again = run_program(program_path("ownpurge"), {"log"}, {.cwd = dir.path()});
    EXPECT_EQ(again.status, 0);
    // The second run reads the 214 QSOs that the first one left, 250 - 36; k9zq and K9ZQ/P are
    // among them and still do not count.
    EXPECT_EQ(again.out, banner + unchanged(250 - p.removed, "K9ZQ", "LOG.BIN"));
    EXPECT_EQ(snapshot(dir.path()), before);
    // Had the second run made a backup of its own, LOG.OLD would hold the purged log and the 36
    // dropped QSOs would be lost.
    EXPECT_TRUE(same_bytes(p.log, read_file(dir / "LOG.OLD")));
}

TEST(Ownpurge, ExistingBackupIsReplacedByTheLogAsItWas)
{
    TempDir dir;
    const Purge p = purge_fixture();
    write_file(dir / "LOG.BIN", p.log);
    // Differs from LOG.OLD in letter case, yet must be found as the backup and keep its name.
    write_file(dir / "log.old", "the backup of an earlier run");
    RunResult r = run_program(program_path("ownpurge"), {"log"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + summary(250, p.removed, "K9ZQ", "LOG.BIN", "log.old"));
    EXPECT_TRUE(same_bytes(p.log, read_file(dir / "log.old")));
    EXPECT_TRUE(same_bytes(p.kept, read_file(dir / "LOG.BIN")));
    EXPECT_EQ(list_dir(dir.path().string()), (std::vector<std::string>{"LOG.BIN", "log.old"}));
}

// Failures leave the log and the backup as they were and no new file.
struct Untouched {
    const TempDir& dir;
    // An empty backup means that check() does not look at LOG.OLD at all, neither for its bytes
    // nor for its absence.
    std::string log, backup;
    // Looks for the names directly in dir, so a test with its log in a subfolder has to compare by
    // itself.
    void check() const
    {
        EXPECT_TRUE(same_bytes(log, read_file(dir / "LOG.BIN")));
        if (!backup.empty()) {
            EXPECT_TRUE(same_bytes(backup, read_file(dir / "LOG.OLD")));
        }
        EXPECT_FALSE(exists(dir / "LOG.NEW"));
    }
};

TEST(Ownpurge, FullDiskWhileWritingLeavesEverythingAsItWas)
{
    struct Case {
        const char* what;
        int qsos;
        rlim_t limit;
    };
    // Without its first record the new log would take 1024 + 3999 * 50 = 200974 bytes in the first
    // case and 1024 + 99 * 50 = 5974 in the second, both over the limit. The two sizes aim at two
    // places of failure: a write amid the records and the last one.
    const Case cases[] = {
        {"in the record loop", 4000, 100000},
        {"at the last write", 100, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::vector<QsoRecordV8> records;
        for (int i = 0; i < c.qsos; ++i)
            records.push_back(make_record_v8({i == 0 ? "K9ZQ" : "W" + std::to_string(i)}));
        Untouched before{dir, log_v8(make_header_v8("K9ZQ"), records), "an earlier backup"};
        write_file(dir / "LOG.BIN", before.log);
        write_file(dir / "LOG.OLD", before.backup);

        RunResult r = run_program(program_path("ownpurge"), {"log"}, {.cwd = dir.path(), .file_size_limit = c.limit});

        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, banner);
        // Searched for and not compared whole, because progress counts of the long log may stand
        // before it.
        EXPECT_NE(r.err.find("ownpurge: cannot write LOG.NEW: File too large\n"), std::string::npos) << r.err;
        before.check();
    }
}

TEST(Ownpurge, FolderThatCannotBeWritten)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "ro");
    Untouched before{dir, log_v8(make_header_v8("K9ZQ"), make_records_v8({{"K9ZQ"}})), ""};
    write_file(dir / "ro/LOG.BIN", before.log);
    {
        ReadOnlyDir read_only(dir / "ro");
        RunResult r = run_program(program_path("ownpurge"), {"ro/log"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, banner);
        // Permission bits do not stop root, so under root the expected failure is that of a
        // read-only file system instead.
        const std::string reason = ::geteuid() == 0 ? "Read-only file system" : "Permission denied";
        EXPECT_EQ(r.err, "MERGE: cannot open output ro/LOG.NEW...aborting\nownpurge: ro/LOG.NEW: " + reason + "\n");
    }
    EXPECT_EQ(list_dir(dir / "ro"), std::vector<std::string>{"LOG.BIN"});
    EXPECT_TRUE(same_bytes(before.log, read_file(dir / "ro/LOG.BIN")));
}

TEST(Ownpurge, DirectoriesInPlaceOfFiles)
{
    {
        SCOPED_TRACE("the log is a directory");
        TempDir dir;
        std::filesystem::create_directory(dir / "LOG.BIN");
        RunResult r = run_program(program_path("ownpurge"), {"log"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "MERGE: cannot open LOG.BIN...aborting\nownpurge: LOG.BIN: Is a directory\n");
        EXPECT_EQ(list_dir(dir.path().string()), std::vector<std::string>{"LOG.BIN"});
    }
    {
        SCOPED_TRACE("the backup is a directory");
        TempDir dir;
        // K9ZQ gives the run a QSO to drop, since a run with nothing to drop makes no backup. The
        // empty backup text keeps check() from reading the directory LOG.OLD as a file.
        Untouched before{dir, log_v8(make_header_v8("K9ZQ"), make_records_v8({{"K9ZQ"}, {"W1AW"}})), ""};
        write_file(dir / "LOG.BIN", before.log);
        std::filesystem::create_directories(dir / "LOG.OLD/inside");
        RunResult r = run_program(program_path("ownpurge"), {"log"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ownpurge: cannot remove LOG.OLD: Is a directory\n");
        before.check();
        EXPECT_TRUE(std::filesystem::is_directory(dir / "LOG.OLD/inside"));
    }
}

TEST(Ownpurge, SeveralCaseVariantsAndNoExactName)
{
    TempDir dir;
    // Neither name is exactly LOG.BIN, so nothing settles the choice. The contents are no logs, as
    // the refusal must rest on the names alone.
    write_file(dir / "log.bin", "one");
    write_file(dir / "Log.bin", "two");
    RunResult r = run_program(program_path("ownpurge"), {"log"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner);
    EXPECT_EQ(r.err, "ownpurge: cannot choose among several files named LOG.BIN in other letter case\n");
    EXPECT_EQ(list_dir(dir.path().string()), (std::vector<std::string>{"Log.bin", "log.bin"}));
}

} // namespace

namespace {

// Kept records go out straight from the read buffer, in runs: a run that
// reaches the end of the buffer, a record split across two reads, and
// dropped records on either side of the split must all come out as they
// would one by one.
TEST(Ownpurge, RunsOfKeptRecordsAcrossReadBuffers)
{
    using testing_support::make_records_v8;
    // The records cut by the first and the second refill of the read buffer.
    const std::size_t first = (logfile::file_buffer_size - 1024) / 50;
    // The bytes up to the end of the second buffer, less the 1024 of the header, divided by the
    // record size give the record cut there. With a buffer of 65536 bytes, for example, first is
    // 64512 / 50 = 1290 with 12 bytes before the cut, and second is 130048 / 50 = 2600 with 48.
    const std::size_t second = (2 * logfile::file_buffer_size - 1024) / 50;
    std::vector<Qso> qsos;
    for (std::size_t i = 0; i < second + 100; ++i) {
        // A run of kept records up to the first cut; drops just after it and
        // just before the second.
        const bool own = i == first + 1 || i == second - 1 || (i % 997 == 0 && i + 100 < first);
        // Record first itself is kept, and the drops at multiples of 997 stop 100 records short of
        // it, so a long unbroken run leads into the split record. The drop at second - 1 makes the
        // other split record start a new run.
        qsos.push_back({own ? "K9ZQ" : "W" + std::to_string(i), static_cast<std::uint8_t>(1 + i % 6)});
    }
    const auto header = make_header_v8("K9ZQ");
    const std::vector<QsoRecordV8> all = make_records_v8(qsos);
    std::vector<QsoRecordV8> kept;
    for (std::size_t i = 0; i < qsos.size(); ++i) {
        if (qsos[i].call != "K9ZQ")
            kept.push_back(all[i]);
    }
    TempDir dir;
    write_file(dir / "LOG.BIN", log_v8(header, all));
    RunResult r = run_program(program_path("ownpurge"), {"log"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(same_bytes(log_v8(header, kept), read_file(dir / "LOG.BIN")));
}

} // namespace
