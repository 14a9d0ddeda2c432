// The files that users do have lying around: links, FIFOs, devices, closed
// descriptors, a second run, signals. Whatever happens, the log and every
// file beside it are as they were, or exactly the new result.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "fs.hpp"
#include "log_v7.hpp"
#include "logs.hpp"
#include "process.hpp"
#include "programs.hpp"
#include "terminal.hpp"
#include "text.hpp"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Every file in a folder (links as where they lead), by name.
std::string sample_log(int qsos, const std::string& own_call = "K9ZQ")
{
    // Every fifth QSO, the first included, is with the own call: of 40 QSOs those are 0, 5, up to
    // 35, eight in all, and ownpurge is to drop them. The second value runs through bands 1 to 6,
    // so that each band log gets some QSOs, and the times are 30 seconds apart.
    std::vector<Qso> list;
    for (int i = 0; i < qsos; ++i)
        list.push_back({i % 5 == 0 ? own_call : "W" + std::to_string(i), static_cast<std::uint8_t>(1 + i % 6),
                        static_cast<std::uint8_t>(i % 2 ? 0x08 : 0), 1732320000 + 25200 + 30 * i});
    return log_v8(make_header_v8(own_call), make_records_v8(list));
}

// The log that ownpurge makes of sample_log.
std::string purged(const std::string& log)
{
    // The header's 1024 bytes are carried over unchanged; only records are dropped.
    std::string out = log.substr(0, 1024);
    for (std::size_t at = 1024; at + 50 <= log.size(); at += 50) {
        // The call stands at the start of a record. The fifth byte compared is the NUL that ends
        // it, so a longer call such as K9ZQX would not match; the explicit length is needed to get
        // that NUL into the string. This fits only logs made with the default own call.
        if (log.compare(at, 5, std::string("K9ZQ\0", 5)) != 0)
            out += log.substr(at, 50);
    }
    return out;
}

logfile::LogHeaderV7 header_v7()
{
    logfile::LogHeaderV7 h{};
    logfile::put_text(h, logfile::header_v7::station_call, "K9ZQ");
    logfile::put_text(h, logfile::header_v7::mode_code, "CW");
    return h;
}

// POSIX gives a newly opened file the lowest free descriptor. A program started with its standard
// ones closed could therefore get its log at such a number, and a message meant for the screen
// would be written into the log. The same conversion is run with and without them, and both
// folders must come out alike.
TEST(Safety, ClosedStandardDescriptorsGetNoFileOfOurs)
{
    const std::string v7 = log_v7(header_v7(), std::vector<logfile::QsoRecordV7>(300));
    TempDir open_run, closed_run;
    write_file(open_run / "x.bin", v7);
    write_file(closed_run / "x.bin", v7);
    RunResult r1 = run_program(program_path("lift"), {"x"}, {.cwd = open_run.path()});
    RunResult r2 = run_program(program_path("lift"), {"x"}, {.cwd = closed_run.path(), .closed_output = true});
    EXPECT_EQ(r1.status, 0);
    EXPECT_EQ(r2.status, 0);
    EXPECT_EQ(snapshot(closed_run.path()), snapshot(open_run.path()));
    // Two runs that failed in the same way would also match each other, so the size is checked
    // against the expected 16024 bytes.
    EXPECT_EQ(read_file(closed_run / "x.bin").size(), 1024u + 300 * 50);
}

// Each program must look at the kind of file before it reads: opening a FIFO without a writer
// would block, and /dev/zero never comes to an end.
TEST(Safety, OnlyRegularFilesAreLogs)
{
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string input;
        std::string ending; // how the output (both streams) ends
    };
    const Case cases[] = {
        {program_path("ownpurge"), {"x"}, "", "MERGE: cannot open X.BIN...aborting\nownpurge: X.BIN: Not a regular file\n"},
        {program_path("bandrule"), {"x"}, "", "Unable to open X.BIN\nbandrule: X.BIN: Not a regular file\n"},
        {program_path("lift"), {"X"}, "", "Unable to open X.BIN\nlift: X.BIN: Not a regular file\n"},
        {program_path("sink"), {"X"}, "", "Unable to open X.BIN\nsink: X.BIN: Not a regular file\n"},
        {program_path("bandcut"), {}, "x\n", "Bad file name\nbandcut: X.BIN: Not a regular file\n"},
    };
    for (const Case& c : cases) {
        // The FIFO lies in the folder itself, while /dev/zero is reached through a symbolic link,
        // so the check has to hold for what a link leads to as well.
        for (const char* kind : {"fifo", "/dev/zero"}) {
            SCOPED_TRACE(c.program + " " + kind);
            TempDir dir;
            if (std::string(kind) == "fifo")
                ASSERT_EQ(::mkfifo((dir / "X.BIN").c_str(), 0644), 0);
            else
                fs::create_symlink(kind, dir / "X.BIN");
            const auto before = snapshot(dir.path());
            RunResult r = run_program(c.program, c.args, {.cwd = dir.path(), .input = c.input, .one_stream = true});
            EXPECT_EQ(r.status, 1);
            // Only the end is compared, since a title or a prompt may come before it. With
            // one_stream both outputs arrive in the order in which they were written.
            EXPECT_TRUE(r.out.ends_with(c.ending)) << r.out;
            EXPECT_EQ(snapshot(dir.path()), before);
        }
    }
}

// Opening X.NEW for writing through such a link would empty the file it shares or leads to: the
// log that is still being read, or a file that has nothing to do with the run.
TEST(Safety, ALinkAtTheNewLogsNameIsRemovedNotFollowed)
{
    const std::string log = sample_log(40);
    for (const char* kind : {"symbolic", "hard"}) {
        SCOPED_TRACE(kind);
        TempDir dir;
        write_file(dir / "X.BIN", log);
        write_file(dir / "other", "another file");
        for (const char* target : {"X.BIN", "other"}) {
            SCOPED_TRACE(target);
            // Both targets use the same folder, so the results of the pass before are cleared away
            // and the full log is put back. On the first pass there is nothing to remove, which
            // fs::remove reports without an error.
            fs::remove(dir / "X.NEW");
            fs::remove(dir / "X.OLD");
            write_file(dir / "X.BIN", log);
            // A symbolic link's text is resolved from the folder the link lies in, so the bare
            // name is enough; a hard link needs a path to the file that can be reached from the
            // test's own folder.
            if (std::string(kind) == "symbolic")
                fs::create_symlink(target, dir / "X.NEW");
            else
                fs::create_hard_link(dir / target, dir / "X.NEW");
            RunResult r = run_program(program_path("ownpurge"), {"x"}, {.cwd = dir.path()});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(same_bytes(purged(log), read_file(dir / "X.BIN")));
            EXPECT_TRUE(same_bytes(log, read_file(dir / "X.OLD")));
            EXPECT_EQ(read_file(dir / "other"), "another file");
            // X.NEW is gone as well, having become the log.
            EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"X.BIN", "X.OLD", "other"}));
        }
    }
}

// An output that turned out to be the log would be emptied or replaced while the log is being
// read. Links, hard links and a second spelling of a name must all be recognised as the same file
// before anything is written.
TEST(Safety, NoOutputIsTheLog)
{
    const std::string log = sample_log(40);
    const std::string bandcut_refused = "\nFile already open\n";
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> args;
        std::string input;
        // Left empty in the rows where the arguments alone make the two names meet.
        std::string link; // made before the run, where named
        std::string to;
        bool hard;
        std::string ending;
    };
    // "./X.TMR" and "X.TMR" differ as text but are one file, so comparing the names is not enough
    // to refuse that row. In the last row neither file is the log: two band logs would be written
    // into one file.
    const Case cases[] = {
        {"a symbolic link from the report to the log", program_path("bandrule"), {"x"}, "", "X.TMR", "X.BIN", false,
         "Unable to create X.TMR\nbandrule: X.TMR: Is the log itself\n"},
        {"a hard link from the report to the log", program_path("bandrule"), {"x"}, "", "X.TMR", "X.BIN", true,
         "Unable to create X.TMR\nbandrule: X.TMR: Is the log itself\n"},
        {"a symbolic link from the picture to the log", program_path("bandrule"), {"--svg=p.svg", "x"}, "", "p.svg", "X.BIN",
         false, "Unable to create p.svg\nbandrule: p.svg: Is the log itself\n"},
        {"the picture named as the log", program_path("bandrule"), {"--svg=X.BIN", "x"}, "", "", "", false,
         "Unable to create X.BIN\nbandrule: X.BIN: Is the log itself\n"},
        {"the picture named as the report", program_path("bandrule"), {"--svg=./X.TMR", "x"}, "", "", "", false,
         "Unable to create ./X.TMR\nbandrule: ./X.TMR: Is the report itself\n"},
        {"a symbolic link from a band log to the log", program_path("bandcut"), {}, "x\n", "20.bin", "X.BIN", false,
         bandcut_refused},
        {"a hard link from a band log to the log", program_path("bandcut"), {}, "x\n", "40.bin", "X.BIN", true, bandcut_refused},
        {"one band log a link to another", program_path("bandcut"), {}, "x\n", "20.bin", "10.bin", false, bandcut_refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "X.BIN", log);
        // The last row's link leads to this file, and in the other bandcut rows it shows that a
        // refused run leaves earlier band logs alone.
        write_file(dir / "10.bin", "an earlier band log");
        if (!c.link.empty() && c.hard)
            fs::create_hard_link(dir / c.to, dir / c.link);
        else if (!c.link.empty())
            fs::create_symlink(c.to, dir / c.link);
        // Taken after the link is made, so that the link itself has to survive the refused run
        // too.
        const auto before = snapshot(dir.path());
        RunResult r = run_program(c.program, c.args, {.cwd = dir.path(), .input = c.input, .one_stream = true});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.ends_with(c.ending)) << r.out;
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

// An output takes the place of whatever had its name only once it is complete. The first part
// checks that a link is replaced rather than written through, the second that a run which fails
// midway leaves all the earlier outputs standing.
TEST(Safety, ReportsAndBandLogsAreReplacedWhole)
{
    const std::string log = sample_log(40);
    {
        SCOPED_TRACE("a link at a band log's name that leads elsewhere is replaced");
        TempDir dir;
        write_file(dir / "X.BIN", log);
        fs::create_directory(dir / "keep");
        write_file(dir / "keep/mine", "not a band log");
        fs::create_symlink("keep/mine", dir / "15.bin");
        fs::create_symlink("keep/mine", dir / "X.TMR");
        RunResult cut = run_program(program_path("bandcut"), {"x"}, {.cwd = dir.path()});
        RunResult rule = run_program(program_path("bandrule"), {"x"}, {.cwd = dir.path()});
        EXPECT_EQ(cut.status, 0);
        EXPECT_EQ(rule.status, 0);
        EXPECT_EQ(read_file(dir / "keep/mine"), "not a band log");
        // is_symlink looks at the name itself, so this tells a new regular file from a link whose
        // target was rewritten.
        EXPECT_FALSE(fs::is_symlink(dir / "15.bin"));
        EXPECT_FALSE(fs::is_symlink(dir / "X.TMR"));
        // A band log starts with the same 1024-byte header as the log it was cut from.
        EXPECT_EQ(read_file(dir / "15.bin").substr(0, 1024), log.substr(0, 1024));
    }
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> args;
        // Largest file, in bytes, that the program may write; empty means no limit of the test's
        // own. It takes the place of a full disk: a write beyond it fails with "File too large".
        std::optional<rlim_t> file_size_limit;
        std::string blocker; // a directory made at this name
        std::string ending;
    };
    // The limit of 1500 lets the header through and breaks off among the records: 1024 + 9 * 50 =
    // 1474 still fits, a tenth record does not. Of the 400 QSOs 67 are on band 1, so 160.bin.new
    // is sure to reach it.
    const Case cases[] = {
        {"the fourth band log is a directory", program_path("bandcut"), {"x"}, {}, "20.bin",
         "Bad file name\nbandcut: 20.bin: Is a directory\n"},
        {"the disk is full while the band logs are written", program_path("bandcut"), {"x"}, 1500, "",
         "Disk full\nbandcut: cannot write 160.bin.new: File too large\n"},
        {"the report is a directory", program_path("bandrule"), {"x"}, {}, "X.TMR",
         "Unable to create X.TMR\nbandrule: X.TMR: Is a directory\n"},
        {"the disk is full while the report is written", program_path("bandrule"), {"x"}, 100, "",
         "bandrule: cannot write X.TMR.new: File too large\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "X.BIN", sample_log(400));
        // All six are there beforehand. When the fourth cannot be made, the comparison at the end
        // shows that the three before it were not replaced either.
        for (const char* band : {"160.bin", "80.bin", "40.bin", "20.bin", "15.bin", "10.bin"})
            write_file(dir / band, std::string("earlier ") + band);
        write_file(dir / "X.TMR", "the earlier report");
        if (!c.blocker.empty()) {
            // The earlier file has to go first, since a directory cannot be created at a name that
            // a file holds.
            fs::remove(dir / c.blocker);
            fs::create_directory(dir / c.blocker);
        }
        const auto before = snapshot(dir.path());
        RunResult r = run_program(c.program, c.args,
                                  {.cwd = dir.path(), .file_size_limit = c.file_size_limit, .one_stream = true});
        EXPECT_EQ(r.status, 1);
        // The output for 400 QSOs is long, so a failure shows just its last 300 characters; the
        // size test keeps the subtraction from wrapping below zero.
        EXPECT_TRUE(r.out.ends_with(c.ending)) << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

// The test holds the lock and the program must give up at once. If it waited for the lock instead,
// the run would never end, because the lock is let go only after the program has finished.
TEST(Safety, OneRewriteOfALogAtATime)
{
    const std::string log = sample_log(40);
    struct Case {
        std::string program;
        std::string file;
        std::string line;
    };
    // The log is version 8 even for lift, which refuses such a log with a different line. Getting
    // this line instead shows that the lock is tried before the version is looked at.
    const Case cases[] = {
        {program_path("ownpurge"), "X.BIN", "X.BIN is in use by another program\n"},
        {program_path("lift"), "x.bin", "x.bin is in use by another program\n"},
        {program_path("sink"), "x.bin", "x.bin is in use by another program\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        TempDir dir;
        write_file(dir / c.file, log);
        const auto before = snapshot(dir.path());
        // The lock belongs to this open file and lasts until it is closed; O_CLOEXEC keeps the
        // started program from inheriting it. A failed open needs no check of its own, since flock
        // then fails on -1.
        const int held = ::open((dir / c.file).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        RunResult r = run_program(c.program, {"x"}, {.cwd = dir.path()});
        ::close(held);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.ends_with(c.line)) << r.err;
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

// The new log and its backup go beside the file the link leads to, under that file's name, and the
// link stays a link.
TEST(Safety, ALinkAsTheLogIsRewrittenWhereItLeads)
{
    const std::string log = sample_log(40);
    {
        TempDir dir;
        fs::create_directory(dir / "data");
        write_file(dir / "data/real.bin", log);
        fs::create_symlink("data/real.bin", dir / "X.BIN");
        RunResult r = run_program(program_path("ownpurge"), {"x"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        // The messages name the real file, so the user learns where the backup is: in data/, not
        // beside X.BIN.
        EXPECT_NE(r.out.find("The original data/real.bin has been saved in data/real.OLD.\n"), std::string::npos) << r.out;
        EXPECT_EQ(fs::read_symlink(dir / "X.BIN"), "data/real.bin");
        EXPECT_TRUE(same_bytes(purged(log), read_file(dir / "data/real.bin")));
        EXPECT_TRUE(same_bytes(log, read_file(dir / "data/real.OLD")));
        EXPECT_EQ(list_dir(dir / "data"), (std::vector<std::string>{"real.OLD", "real.bin"}));
    }
    {
        SCOPED_TRACE("a backup put back with a link");
        TempDir dir;
        write_file(dir / "log.old", log);
        // The backup of log.bin would be called log.old, which here is the very file that holds
        // the log. Replacing it would destroy the only copy, so the run has to be refused before
        // it writes.
        fs::create_symlink("log.old", dir / "log.bin");
        const auto before = snapshot(dir.path());
        RunResult r = run_program(program_path("sink"), {"log"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "log.bin leads to log.old, where its new log or its backup would go; nothing was changed\n");
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

TEST(Safety, OwnerAndPermissionsOfWhatIsMade)
{
    TempDir dir;
    write_file(dir / "X.BIN", sample_log(40));
    ::chmod((dir / "X.BIN").c_str(), 0640);
    // Giving a file to another user takes root's rights, so the owner is checked only then; the
    // permissions are checked for everyone.
    const bool root = ::geteuid() == 0;
    if (root) {
        // The ids are plain numbers and need no account on the machine.
        ASSERT_EQ(::chown((dir / "X.BIN").c_str(), 12345, 23456), 0);
    }
    ASSERT_EQ(run_program(program_path("ownpurge"), {"x"}, {.cwd = dir.path()}).status, 0);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "X.BIN").c_str(), &st), 0);
    // The rewritten log is a new file, so its mode must be set to the old one's and not left to
    // the umask. The mask takes in the set-id and sticky bits besides the nine permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 12345u);
        EXPECT_EQ(st.st_gid, 23456u);
    }

    ::chmod((dir / "X.BIN").c_str(), 0600);
    // The log is now readable by its owner alone. Report and band logs repeat what it holds, so
    // they must not be open to more users than the log, as a 0644 file under the common umask of
    // 022 would be.
    ASSERT_EQ(run_program(program_path("bandrule"), {"x"}, {.cwd = dir.path()}).status, 0);
    ASSERT_EQ(run_program(program_path("bandcut"), {"x"}, {.cwd = dir.path()}).status, 0);
    for (const char* made : {"X.TMR", "160.bin", "10.bin"}) {
        SCOPED_TRACE(made);
        ASSERT_EQ(::stat((dir / made).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

// The version check has to come before the first change to the folder. Each row puts something at
// the name the run would write, and a backup beside the log, to show that neither is touched for
// the sake of a log that is then refused.
TEST(Safety, ARefusedLogLeavesItsFolderAsItWas)
{
    // 398 + 20 * 37 = 1138 bytes; less the 1024 of a version 8 header that leaves 114, which is no
    // whole number of 50-byte records.
    const std::string v7 = log_v7(header_v7(), std::vector<logfile::QsoRecordV7>(20));
    const std::string junk = "CALL W1AW\n" + std::string(490, '-'); // 500 bytes: neither version's size
    struct Case {
        std::string program;
        std::string log; // the file's name in the folder
        std::string bytes;
        std::string err; // how standard error ends
        std::string made; // what a run would make, there before it: a file, or (directory) a folder
    };
    const std::string not_v8 = "X.BIN is not a Version 8 log!\n";
    const Case cases[] = {
        {program_path("ownpurge"), "X.BIN", v7, not_v8, "X.NEW"},
        {program_path("ownpurge"), "X.BIN", "", not_v8, "X.NEW (directory)"},
        {program_path("sink"), "x.bin", v7, not_v8, "x.new"},
        {program_path("sink"), "x.bin", junk, not_v8, "x.new (directory)"},
        {program_path("lift"), "x.bin", sample_log(3), "X.BIN is already a Version 8 log.\n", "x.new"},
        {program_path("lift"), "x.bin", sample_log(3), "X.BIN is already a Version 8 log.\n", "x.new (directory)"},
        {program_path("bandrule"), "X.BIN", v7, not_v8, "X.TMR.new"},
        {program_path("bandrule"), "X.BIN", junk, not_v8, "X.TMR"},
        {program_path("bandcut"), "X.BIN", v7, not_v8, "160.bin.new"},
        {program_path("bandcut"), "X.BIN", "", not_v8, "10.bin"},
        {program_path("logdump"), "X.BIN", junk,
         "logdump: X.BIN: not a version 7 or 8 log (--as=7 reads it as version 7 anyway)\n", ""},
        {program_path("logdump"), "X.BIN", junk.substr(0, 100), "logdump: X.BIN: not a log (100 bytes, shorter than a header)\n",
         ""},
        {program_path("logdump"), "X.BIN", "", "logdump: X.BIN: not a log (0 bytes, shorter than a header)\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + std::to_string(c.bytes.size()) + " bytes, " + c.made);
        TempDir dir;
        write_file(dir / c.log, c.bytes);
        // The last three letters give way to "old" or "OLD" in the case of the log's own name:
        // x.bin gets x.old, X.BIN gets X.OLD.
        write_file(dir / (c.log.substr(0, c.log.size() - 3) + (c.log == "x.bin" ? "old" : "OLD")), "the last good copy");
        if (c.made.ends_with(" (directory)")) {
            // The name is what stands before the first blank: "X.NEW (directory)" makes a folder
            // X.NEW.
            fs::create_directory(dir / c.made.substr(0, c.made.find(' ')));
        } else if (!c.made.empty()) {
            write_file(dir / c.made, "left by an earlier run");
            ::chmod((dir / c.made).c_str(), 0640);
        }
        const auto before = snapshot(dir.path());
        RunResult r = run_program(c.program, {"x"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

// A name of 255 bytes, the most that a file system takes: the second names
// (NAME.OLD.new, NAME.TMR.new) would be longer, and short ones of the run's
// own take their place.
TEST(Safety, NamesAtTheFileSystemsLimit)
{
    // With the four characters of ".BIN" this makes 255. NAME.OLD.new would come to 259, more than
    // the file system takes.
    const std::string base(251, 'K');
    const std::string lower(251, 'k');
    struct Case {
        std::string program;
        std::string log;
        std::string bytes;
        // In the order in which list_dir gives the names. The second one must be the backup, or
        // bandrule's report, because the test picks it by its index.
        std::vector<std::string> after; // the folder after the run
    };
    const Case cases[] = {
        {program_path("ownpurge"), base + ".BIN", sample_log(30), {base + ".BIN", base + ".OLD"}},
        {program_path("sink"), lower + ".bin", sample_log(30), {lower + ".bin", lower + ".old"}},
        {program_path("lift"), lower + ".bin", log_v7(header_v7(), std::vector<logfile::QsoRecordV7>(5)),
         {lower + ".bin", lower + ".old"}},
        {program_path("bandrule"), base + ".BIN", sample_log(30), {base + ".BIN", base + ".TMR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        TempDir dir;
        write_file(dir / c.log, c.bytes);
        // With a backup already there, the run must replace it and not merely create one.
        if (c.after[1].ends_with("OLD") || c.after[1].ends_with("old"))
            write_file(dir / c.after[1], "the earlier backup");
        // The name is given with its extension: adding another one would make it too long.
        RunResult r = run_program(c.program, {c.log}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(list_dir(dir.path()), c.after);
        // bandrule does not rewrite the log, so its second file is a report and not a copy of the
        // old bytes.
        if (c.program != program_path("bandrule")) {
            EXPECT_TRUE(same_bytes(c.bytes, read_file(dir / c.after[1])));
        }
    }
}

// Every signal whose default action ends a program, and a second one
// while the first is being handled.
TEST(Safety, SignalsLeaveNoUnfinishedFile)
{
    struct Case {
        std::string program;
        // Descriptor number: 1 for standard output, 2 for standard error. As nobody reads the
        // pipe, the program stops at a known stage, with its new file begun and not yet in place,
        // and no timing is needed.
        int full_pipe; // the program waits in a write to this one
    };
    const Case cases[] = {
        {program_path("ownpurge"), 2},
        {program_path("sink"), 2},
        {program_path("bandrule"), 1},
    };
    // SIGKILL is not among them, as no program can handle it; SIGPIPE has a run of its own at the
    // end of the test.
    std::vector<int> signals = {SIGHUP, SIGINT, SIGQUIT, SIGTRAP, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM,
                                SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS, SIGRTMIN, SIGRTMIN + 5,
                                SIGRTMAX};
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitizer's runtime keeps these for its own report (the programs
    // leave a host's handler as it is).
    signals.insert(signals.end(), {SIGILL, SIGFPE, SIGSEGV});
#endif
    // Every QSO a band change of the other station: bandrule's first pass
    // writes a line for each; the first is the own call, so that ownpurge
    // makes its new log at once.
    std::vector<Qso> qsos;
    // So many QSOs give more output than a pipe holds, so the program is sure to block long before
    // it is done. The band switches between 1 and 2 with each QSO.
    for (int i = 0; i < 60000; ++i)
        qsos.push_back({i == 0 ? "K9ZQ" : "W" + std::to_string(i), static_cast<std::uint8_t>(1 + i % 2), 0x08,
                        1732345200 + i});
    const std::string log = log_v8(make_header_v8("K9ZQ"), make_records_v8(qsos));
    for (const Case& c : cases) {
        for (int sig : signals) {
            for (int times : {1, 2}) {
                SCOPED_TRACE(c.program + ", " + ::strsignal(sig) + " x" + std::to_string(times));
                TempDir dir;
                write_file(dir / "X.BIN", log);
                // Backup and report are laid out for every program, so whichever of them it would
                // replace is covered by the comparison.
                write_file(dir / "X.OLD", "the earlier backup");
                write_file(dir / "X.TMR", "the earlier report");
                const auto before = snapshot(dir.path());
                Started run(c.program, {"x"}, dir.path());
                // The signal must not be sent before this returns: a program that has not begun
                // its new file would have nothing to remove, and the test would prove nothing.
                ASSERT_TRUE(run.wait_until_full(c.full_pipe));
                // Exactly one more entry than before shows that there is an unfinished file to
                // remove.
                EXPECT_EQ(list_dir(dir.path()).size(), before.size() + 1); // its new file
                RunResult r = run.stop(sig, times);
                // The program must end by the signal itself and not by an exit status, so that the
                // shell or script that started it can tell it was interrupted.
                EXPECT_EQ(r.signal, sig);
                // Compared inside EXPECT_TRUE because EXPECT_EQ would print both snapshots on a
                // failure, and the log alone has three million bytes.
                EXPECT_TRUE(snapshot(dir.path()) == before);
            }
        }
    }
    {
        SCOPED_TRACE("bandrule into a pipe that is closed: SIGPIPE");
        TempDir dir;
        write_file(dir / "X.BIN", log);
        write_file(dir / "X.TMR", "the earlier report");
        const auto before = snapshot(dir.path());
        Started run(program_path("bandrule"), {"x"}, dir.path());
        ASSERT_TRUE(run.wait_until_full(1));
        // The program is blocked in a write at this moment; with the reading end gone, that write
        // can no longer succeed.
        run.close_output();
        RunResult r = run.stop(0); // no signal of ours: its next write gets SIGPIPE
        EXPECT_EQ(r.signal, SIGPIPE);
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

// Byte 3 is Ctrl-C: the terminal turns it into SIGINT for the program that is waiting at the
// prompt.
TEST(Safety, InterruptedAtThePromptTheTerminalGetsItsColoursBack)
{
    TempDir dir;
    TerminalRun t = run_on_terminal(program_path("bandcut"), dir.path(), "Enter file name (no extension) : ", "\x03");
    EXPECT_EQ(t.signal, SIGINT);
    // The colours must be reset before the program dies, or the user's shell would go on in them.
    // The terminal sends the newline as CR LF.
    EXPECT_TRUE(t.output.ends_with("\x1b[0m\r\n")) << t.output;
    EXPECT_TRUE(list_dir(dir.path()).empty());
}

TEST(Safety, BandcutRefusesAReplyWithANulByte)
{
    // Both files are bait for a name cut at the NUL. A reply read only as far as "x" would lead to
    // X.BIN, a good log; the whole reply made into a file name and handed to the system as a C
    // string would end after "X" and open that file.
    TempDir dir;
    write_file(dir / "X.BIN", sample_log(10));
    write_file(dir / "X", "not the log");
    // The length of 6 is needed because a string built from the bare literal would end at the NUL.
    RunResult r = run_program(program_path("bandcut"), {}, {.cwd = dir.path(), .input = std::string("x\0abc\n", 6)});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.ends_with("Enter file name (no extension) : \n")) << r.out;
    EXPECT_EQ(r.err, "Bad file name\n");
    // No band log was made, so neither file was taken for the log.
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"X", "X.BIN"}));
}

TEST(Safety, LogTextsCannotSteerTheTerminal)
{
    const std::string call = "\x1b]0;T\x07\x1b[2J";
    TempDir dir;
    // The second QSO goes from band 4 to band 3, and this change gives the call a line of its own
    // in the output.
    write_file(dir / "X.BIN", log_v8(make_header_v8("K9ZQ"),
                                     make_records_v8({{"A", 4, 0, 1732345200}, {call, 3, 0, 1732348800}})));
    TerminalRun t = run_on_terminal(program_path("bandrule"), dir.path(), "", "", {"x"});
    EXPECT_EQ(t.status, 0);
    EXPECT_NE(t.output.find("   40  ?]0;T??[2J\r\n"), std::string::npos) << t.output;
    EXPECT_EQ(t.output.find('\x07'), std::string::npos);
    // The report's lines end in CR LF: a control byte of a call, which
    // would split them, is "?" there as on the screen.
    EXPECT_NE(read_file(dir / "X.TMR").find("  40  ?]0;T??[2J\r\n"), std::string::npos);
}

// A screen that cannot be written to leaves every file as it was.
TEST(Safety, BandcutWithAFullStandardOutput)
{
    TempDir dir;
    write_file(dir / "X.BIN", sample_log(40));
    // Only two of the band logs exist beforehand, so the comparison covers both mistakes:
    // replacing one of these and making one of the others.
    for (const char* band : {"160.bin", "20.bin"})
        write_file(dir / band, "an earlier band log");
    const auto before = snapshot(dir.path());
    // Writes to /dev/full fail with "No space left on device". The shell is there for the
    // redirection; exec puts bandcut in its place, so the status is bandcut's own.
    RunResult r = run_program("/bin/sh", {"-c", "exec '" + program_path("bandcut") + "' x > /dev/full"}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bandcut: cannot write standard output: No space left on device\n");
    EXPECT_EQ(snapshot(dir.path()), before);
}

// The name a link leads to comes from the file system: on a terminal, no
// byte of it acts as a control.
TEST(Safety, ALinksTargetCannotSteerTheTerminal)
{
    TempDir dir;
    // ESC [2J would clear the screen if the name were printed as it is.
    const std::string target = "log\x1b[2J.bin";
    write_file(dir / target, sample_log(10));
    fs::create_symlink(target, dir / "X.BIN");
    TerminalRun t = run_on_terminal(program_path("ownpurge"), dir.path(), "", "", {"x"});
    EXPECT_EQ(t.status, 0);
    EXPECT_NE(t.output.find("The new modified file is named log?[2J.bin."), std::string::npos) << t.output;
    EXPECT_EQ(t.output.find("\x1b[2J"), std::string::npos);
    // Only the display is changed: on disk the backup keeps the true bytes of the name, or the
    // user could not match it with its log.
    EXPECT_TRUE(exists(dir / "log\x1b[2J.OLD"));
}

// The hard link is the hard case: rename() between two names of one file does nothing and leaves
// both, so a backup made by renaming alone could leave a name over or lose the old log.
TEST(Safety, TheBackupIsReplacedWithoutLeftovers)
{
    const std::string log = sample_log(40);
    for (const char* backup : {"a file", "a hard link to the log"}) {
        SCOPED_TRACE(backup);
        TempDir dir;
        write_file(dir / "X.BIN", log);
        if (std::string(backup) == "a file")
            write_file(dir / "X.OLD", "the earlier backup");
        else
            fs::create_hard_link(dir / "X.BIN", dir / "X.OLD");
        RunResult r = run_program(program_path("ownpurge"), {"x"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(same_bytes(purged(log), read_file(dir / "X.BIN")));
        EXPECT_TRUE(same_bytes(log, read_file(dir / "X.OLD")));
        // No X.NEW and no second name such as X.OLD.new stays behind.
        EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"X.BIN", "X.OLD"}));
    }
}

} // namespace

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// A link that another user (uid 12345) planted: only root can make one here.
bool plant_link(const std::string& target, const std::string& at, uid_t owner = 12345)
{
    fs::create_symlink(target, at);
    // lchown changes the owner of the link itself; chown would follow it and give away the file it
    // leads to.
    return ::lchown(at.c_str(), owner, owner) == 0;
}

// Root runs the programs on names that another user's links lead out of
// that user's folder: nothing is read through them, nothing written.
TEST(Safety, ALinkOfAnotherUserIsNotFollowed)
{
    // The skip ends the test here, so the code below can rely on being root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user can only be made by root";
    const std::string log = log_v8(make_header_v8("K9ZQ"), make_records_v8({{"K9ZQ", 4}, {"W1AW", 3}}));
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string link; // in u/, to ../victim/X.BIN
        std::string err; // how standard error ends
    };
    const std::string refused = " is a link of another user; nothing was changed\n";
    // The link takes each part in turn: a log to rewrite, a file to read, a log to create and a
    // picture to draw. The rule must hold for all of them, not just for files that are written.
    const Case cases[] = {
        {program_path("ownpurge"), {"u/log"}, "LOG.BIN", "u/LOG.BIN" + refused},
        {program_path("sink"), {"u/log"}, "log.bin", "u/log.bin" + refused},
        {program_path("bandrule"), {"u/log"}, "LOG.BIN", "u/LOG.BIN" + refused},
        {program_path("logdump"), {"u/notes"}, "notes", "u/notes" + refused},
        {program_path("logload"), {"in.adi", "u/log"}, "LOG.BIN", "u/LOG.BIN" + refused},
        {program_path("logload"), {"u/in", "mine"}, "in", "u/in" + refused},
        {program_path("bandrule"), {"--svg=u/p.svg", "mine"}, "p.svg", "u/p.svg" + refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.args.back() + " " + c.link);
        TempDir dir;
        write_file(dir / "victim/X.BIN", log);
        write_file(dir / "MINE.BIN", log);
        write_file(dir / "in.adi", "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>20m <MODE:2>CW <EOR>\n");
        fs::create_directory(dir / "u");
        // The target is resolved from u/, where the link lies. The link belongs to 12345 while the
        // file it leads to belongs to root, and that difference is what gets it refused.
        ASSERT_TRUE(plant_link("../victim/X.BIN", dir / ("u/" + c.link)));
        const auto before = snapshot(dir.path());
        RunResult r = run_program(c.program, c.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
        EXPECT_EQ(r.out.find("TEST LOG"), std::string::npos); // nothing of the victim's file shown
        EXPECT_TRUE(snapshot(dir.path()) == before);
    }
    {
        SCOPED_TRACE("a link of the user who owns the file it leads to is theirs to plant");
        TempDir dir;
        write_file(dir / "theirs/X.BIN", log);
        // File and link now have the same owner, who could change that file without the link, so
        // following it gives nothing away and the run goes through.
        ASSERT_EQ(::chown((dir / "theirs/X.BIN").c_str(), 12345, 12345), 0);
        ASSERT_TRUE(plant_link("theirs/X.BIN", dir / "LOG.BIN"));
        RunResult r = run_program(program_path("ownpurge"), {"log"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        // As with any link to a log, the backup goes beside the real file.
        EXPECT_TRUE(exists(dir / "theirs/X.OLD"));
    }
}

// A device, a FIFO or a socket at a name a run writes: one the user names
// for an output is written into, never replaced; at a name the program
// makes of the log's (NAME.TMR, NAME.NEW, NAME.OLD, a band log), it is
// none of the program's, and the run is refused.
TEST(Safety, DevicesAndFifosAtOutputNames)
{
    const std::string log = log_v8(make_header_v8("K9ZQ"), make_records_v8({{"K9ZQ", 4, 0, 1732345200}, {"W1AW", 3, 0, 1732349000}}));
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string fifo; // made before the run
        std::string err; // how standard error ends
    };
    // The FIFO stands either at an output's final name or at the second name used on the way
    // there. For the report both give the same line, naming X.TMR even when X.TMR.new is in the
    // way; for the backup the second name has a line of its own.
    const Case refused[] = {
        {program_path("bandrule"), {"x"}, "X.TMR", "Unable to create X.TMR\nbandrule: X.TMR: Not a regular file\n"},
        {program_path("bandrule"), {"x"}, "X.TMR.new", "Unable to create X.TMR\nbandrule: X.TMR: Not a regular file\n"},
        {program_path("ownpurge"), {"x"}, "X.NEW", "MERGE: cannot open output X.NEW...aborting\nownpurge: X.NEW: Not a regular file\n"},
        {program_path("ownpurge"), {"x"}, "X.OLD", "ownpurge: cannot replace X.OLD: Not a regular file\n"},
        {program_path("ownpurge"), {"x"}, "X.OLD.new", "X.OLD.new is not a file of this program; remove it\n"},
        {program_path("bandcut"), {"x"}, "20.bin", "Bad file name\nbandcut: 20.bin: Not a regular file\n"},
        {program_path("logload"), {"in.adi", "new"}, "NEW.NEW", "logload: NEW.NEW: Not a regular file\n"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.program + ", a FIFO at " + c.fifo);
        TempDir dir;
        write_file(dir / "X.BIN", log);
        write_file(dir / "in.adi", "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>20m <MODE:2>CW <EOR>\n");
        ASSERT_EQ(::mkfifo((dir / c.fifo).c_str(), 0600), 0);
        const auto before = snapshot(dir.path());
        // The FIFO has no reader, so a program that simply opened it for writing would block and
        // the run would not come back.
        RunResult r = run_program(c.program, c.args, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
        EXPECT_TRUE(snapshot(dir.path()) == before);
    }
    {
        SCOPED_TRACE("a link at a second name");
        TempDir dir;
        write_file(dir / "X.BIN", log);
        fs::create_symlink("X.BIN", dir / "X.OLD.new.x");
        // This link leads to a file that does not exist. A test that follows links would find the
        // name free, so the program has to look at the link itself.
        fs::create_symlink("elsewhere", dir / "X.OLD.new");
        RunResult r = run_program(program_path("ownpurge"), {"x"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "X.OLD.new is a symbolic link, not a file of this program; remove it\n");
    }
    {
        SCOPED_TRACE("--svg names a FIFO that another program reads");
        TempDir dir;
        write_file(dir / "X.BIN", log);
        ASSERT_EQ(::mkfifo((dir / "pic").c_str(), 0600), 0);
        std::string drawn;
        // Opening a FIFO for writing waits for a reader, so the thread must be started before the
        // program. It reads until the program closes the picture.
        std::thread reader([&] { drawn = read_file(dir / "pic"); });
        RunResult r = run_program(program_path("bandrule"), {"--svg=pic", "x"}, {.cwd = dir.path()});
        // The thread writes into drawn, so the string may be read only after the join.
        reader.join();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(drawn.starts_with("<?xml")) << drawn.substr(0, 100);
        EXPECT_TRUE(drawn.ends_with("</svg>\n"));
        // The FIFO is still there and no second name for the picture was left beside it.
        EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"X.BIN", "X.TMR", "pic"}));
    }
    {
        SCOPED_TRACE("make-sample-log /dev/stdout writes into standard output");
        TempDir dir;
        RunResult r = run_program(make_sample_log_program, {"/dev/stdout", "30"}, {.cwd = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        // 1024 + 30 * 50 = 2524 bytes: the log and nothing else, as a message on the same stream
        // would spoil it.
        EXPECT_EQ(r.out.size(), 1024u + 30 * 50);
        EXPECT_TRUE(list_dir(dir.path()).empty());
    }
    // Making a device node takes root's rights, so this part is left out for other users.
    if (::geteuid() == 0) {
        // A private node (/dev/null's numbers), never one under /dev.
        for (const char* program : {"bandrule", "make-sample-log"}) {
            SCOPED_TRACE(std::string("a character device named as the output of ") + program);
            TempDir dir;
            write_file(dir / "X.BIN", log);
            ASSERT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
            RunResult r = std::string(program) == "bandrule"
                ? run_program(program_path("bandrule"), {"--svg=null", "x"}, {.cwd = dir.path()})
                : run_program(make_sample_log_program, {"null", "30"}, {.cwd = dir.path()});
            EXPECT_EQ(r.status, 0) << r.err;
            struct stat st {};
            // lstat looks at the name itself. Had the output been written beside it and renamed
            // into place, a regular file would be here now instead of the device.
            ASSERT_EQ(::lstat((dir / "null").c_str(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode));
        }
    }
}

// Another program cuts the log short while it is read (mapped): the run
// ends with its own line, exit status 1, and nothing replaced.
TEST(Safety, ALogCutShortWhileItIsRead)
{
    std::vector<Qso> qsos;
    // Long enough that the program fills its pipe with most of the log still unread; the first
    // QSO, with the own call, makes ownpurge start its new log straight away.
    for (int i = 0; i < 60000; ++i)
        qsos.push_back({i == 0 ? "K9ZQ" : "W" + std::to_string(i), static_cast<std::uint8_t>(1 + i % 2), 0x08,
                        1732345200 + i});
    const std::string log = log_v8(make_header_v8("K9ZQ"), make_records_v8(qsos));
    for (const std::string& program : {program_path("ownpurge"), program_path("bandrule")}) {
        SCOPED_TRACE(program);
        TempDir dir;
        write_file(dir / "X.BIN", log);
        write_file(dir / "X.OLD", "the earlier backup");
        write_file(dir / "X.TMR", "the earlier report");
        Started run(program, {"x"}, dir.path());
        // bandrule waits on standard output, ownpurge on standard error.
        ASSERT_TRUE(run.wait_until_full(program == program_path("bandrule") ? 1 : 2));
        // Only the header is left. Touching a mapped page that lies wholly beyond the new end of
        // the file raises SIGBUS, and the program has to turn that into a message and exit status
        // 1 instead of dying of the signal.
        fs::resize_file(dir / "X.BIN", 1024);
        // With 0 no signal is sent: the program goes on from its blocked write and comes upon the
        // missing records by itself.
        RunResult r = run.stop(0);
        EXPECT_EQ(r.status, 1) << "signal " << r.signal;
        EXPECT_TRUE(r.err.ends_with("X.BIN was cut short while it was being read; nothing was replaced\n"))
            << r.err.substr(r.err.size() > 200 ? r.err.size() - 200 : 0);
        // The unfinished X.NEW or X.TMR.new must be gone, although the run ended in the middle of
        // its reading.
        EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"X.BIN", "X.OLD", "X.TMR"}));
        EXPECT_EQ(read_file(dir / "X.OLD"), "the earlier backup");
        EXPECT_EQ(read_file(dir / "X.TMR"), "the earlier report");
    }
}

} // namespace
