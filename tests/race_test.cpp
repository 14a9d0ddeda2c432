// Another process at work beside a run, made certain through the
// system-call seam: at a chosen call, a hook does what that process would
// (swaps a link, appends to the log, renames a file over it, takes a second
// name) or the run dies there as by kill -9. Whatever happens, no log and
// no backup is lost, and nothing outside the log's folder is touched.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bandcut.hpp"
#include "fault.hpp"
#include "fs.hpp"
#include "in_process.hpp"
#include "lift.hpp"
#include "log_v7.hpp"
#include "logload.hpp"
#include "logs.hpp"
#include "ownpurge.hpp"
#include "sink.hpp"
#include "text.hpp"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using fault::Call;

std::string sample_log(int qsos, const std::string& own_call = "K9ZQ")
{
    std::vector<Qso> list;
    for (int i = 0; i < qsos; ++i)
        list.push_back({i % 4 == 0 ? own_call : "W" + std::to_string(i), static_cast<std::uint8_t>(1 + i % 6),
                        static_cast<std::uint8_t>(i % 2 ? 0x08 : 0), 1732320000 + 25200 + 30 * i});
    return log_v8(make_header_v8(own_call), make_records_v8(list));
}

// The log that ownpurge makes of sample_log.
std::string purged(const std::string& log, const std::string& own_call = "K9ZQ")
{
    std::string out = log.substr(0, 1024);
    const std::string text = own_call + '\0';
    for (std::size_t at = 1024; at + 50 <= log.size(); at += 50) {
        if (log.compare(at, text.size(), text) != 0)
            out += log.substr(at, 50);
    }
    return out;
}

std::string v7_log()
{
    logfile::LogHeaderV7 h{};
    logfile::put_text(h, logfile::header_v7::station_call, "K9ZQ");
    return log_v7(h, std::vector<logfile::QsoRecordV7>(4));
}

InProcess ownpurge_in(const std::string& dir, const std::vector<std::string>& args = {"x"})
{
    ownpurge::Ownpurge tool;
    return run_in(dir, tool, ownpurge::info, args);
}

// Is a file in the folder, or one of its subfolders, these bytes?
bool held_somewhere(const std::string& dir, const std::string& bytes)
{
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file() && !entry.is_symlink() && read_file(entry.path().string()) == bytes)
            return true;
    }
    return false;
}

struct Race {
    const char* what;
    std::map<std::string, std::string> files; // the folder before the run; "-> X" makes a link
    fault::Plan plan; // where the other process acts (or the run fails)
    std::function<void(const std::string& dir)> act; // what it does there, in the folder
    std::function<InProcess(const std::string& dir)> run;
    int status;
    std::string err; // standard error, whole
    std::map<std::string, std::string> after; // the folder after the run, "mode bytes" as snapshot() gives it
    bool no_swap = false; // on a file system that cannot swap two names in one step
};

void make_files(const TempDir& dir, const std::map<std::string, std::string>& files)
{
    for (const auto& [name, bytes] : files) {
        fs::create_directories((dir.path() / name).parent_path());
        if (bytes.starts_with("-> "))
            fs::create_symlink(bytes.substr(3), dir / name);
        else
            write_file(dir / name, bytes);
    }
}

// A folder's state in a line: each name with its size, for a message.
std::string described(const std::map<std::string, std::string>& files)
{
    std::string text;
    for (const auto& [name, bytes] : files)
        text += name + " (" + std::to_string(bytes.size()) + " bytes) ";
    return text;
}

std::string as_made(const std::string& bytes, const char* mode = "0644")
{
    return std::string(mode) + " " + bytes;
}

TEST(Races, AnotherProcessAtWorkBesideTheRun)
{
    const std::string log = sample_log(40);
    const std::string other = sample_log(12, "W9XYZ");
    const std::string earlier = "the earlier backup";
    auto append_a_qso = [](const std::string& dir) {
        std::ofstream(dir + "/X.BIN", std::ios::app | std::ios::binary) << std::string(50, 'q');
    };
    auto take_the_new_name = [](const std::string& dir) {
        fs::remove(dir + "/X.NEW");
        write_file(dir + "/X.NEW", "another program's file");
    };
    const std::string changed = "X.BIN changed while it was being read; nothing was replaced\n";
    // The logger saves as editors do: a new file renamed over the log.
    auto the_logger_saves = [&](const std::string& dir) {
        write_file(dir + "/saved", other);
        fs::rename(dir + "/saved", dir + "/X.BIN");
    };
    auto another_file_at_the_second_name = [](const std::string& dir) {
        fs::remove(dir + "/X.OLD.new");
        write_file(dir + "/X.OLD.new", "another program's file");
    };
    std::vector<Race> races = {
        {"the logger saves the log just before the new log takes its place", {{"X.BIN", log}, {"X.OLD", earlier}},
         {Call::exchange, 1, 0}, the_logger_saves, [](const std::string& d) { return ownpurge_in(d); }, 1, changed,
         {{"X.BIN", as_made(other)}, {"X.OLD", as_made(earlier)}}},
        {"a QSO appended after the last look at the log", {{"X.BIN", log}, {"X.OLD", earlier}}, {Call::exchange, 1, 0},
         append_a_qso, [](const std::string& d) { return ownpurge_in(d); }, 1, changed,
         {{"X.BIN", as_made(log + std::string(50, 'q'))}, {"X.OLD", as_made(earlier)}}},
        {"another program's file at the second name before it becomes the backup", {{"X.BIN", log}, {"X.OLD", earlier}},
         {Call::exchange, 1, 0}, another_file_at_the_second_name, [](const std::string& d) { return ownpurge_in(d); }, 1,
         "X.OLD.new changed while it was being read; nothing was replaced\n",
         {{"X.BIN", as_made(log)}, {"X.OLD", as_made(earlier)}, {"X.OLD.new", as_made("another program's file")}}},
        // The log as it was had only the second name, which the other
        // program took: its file is never put in the log's place.
        {"another program's file at the second name, where names cannot be swapped",
         {{"X.BIN", log}, {"X.OLD", earlier}}, {Call::rename, 1, 0}, another_file_at_the_second_name,
         [](const std::string& d) { return ownpurge_in(d); }, 1,
         "ownpurge: X.BIN cannot be put back: its earlier file has gone from its second name; left as it is\n"
         "X.BIN is the new log, but its backup is not kept: X.OLD.new changed while it was being read\n",
         {{"X.BIN", as_made(purged(log))}, {"X.OLD", as_made(earlier)}, {"X.OLD.new", as_made("another program's file")}},
         true},
        {"QSOs appended to the log while it is read", {{"X.BIN", log}, {"X.OLD", earlier}}, {Call::fsync, 1, 0},
         append_a_qso, [](const std::string& d) { return ownpurge_in(d); }, 1, changed,
         {{"X.BIN", as_made(log + std::string(50, 'q'))}, {"X.OLD", as_made(earlier)}}},
        {"another log renamed over the log while it is read", {{"X.BIN", log}, {"X.OLD", earlier}, {"other", other}},
         {Call::fsync, 1, 0}, [](const std::string& d) { fs::rename(d + "/other", d + "/X.BIN"); },
         [](const std::string& d) { return ownpurge_in(d); }, 1, changed,
         {{"X.BIN", as_made(other)}, {"X.OLD", as_made(earlier)}}},
        {"another program takes the new log's name", {{"X.BIN", log}, {"X.OLD", earlier}}, {Call::link, 1, 0},
         take_the_new_name, [](const std::string& d) { return ownpurge_in(d); }, 1,
         "X.NEW changed while it was being written; nothing was replaced\n",
         {{"X.BIN", as_made(log)}, {"X.OLD", as_made(earlier)}, {"X.NEW", as_made("another program's file")}}},
        {"lift a while A.bin is there: their backups would be one", {{"a.bin", v7_log()}, {"A.bin", log}},
         {Call::open, 1, 0}, nullptr,
         [](const std::string& d) {
             lift::Lift tool;
             return run_in(d, tool, lift::info, {"a"});
         },
         1, "a.bin: its backup name a.old belongs to the log A.bin; nothing was changed\n",
         {{"a.bin", as_made(v7_log())}, {"A.bin", as_made(log)}}},
        {"the backup of lift's k9zq.bin is not that of K9ZQ.BIN",
         {{"k9zq.bin", log}, {"k9zq.old", v7_log()}, {"K9ZQ.BIN", other}}, {Call::open, 1, 0}, nullptr,
         [](const std::string& d) { return ownpurge_in(d, {"K9ZQ"}); }, 1,
         "K9ZQ.BIN: its backup name k9zq.old belongs to the log k9zq.bin; nothing was changed\n",
         {{"k9zq.bin", as_made(log)}, {"k9zq.old", as_made(v7_log())}, {"K9ZQ.BIN", as_made(other)}}},
    };
    for (const Race& race : races) {
        SCOPED_TRACE(race.what);
        TempDir dir;
        make_files(dir, race.files);
        fault::Plan plan = race.plan;
        const std::string path = dir.path().string();
        fault::count_only();
        if (race.act) {
            plan.before = [&] { race.act(path); };
            fault::arm(plan);
        }
        if (race.no_swap)
            fault::fail_every(Call::exchange, EINVAL);
        const InProcess r = race.run(path);
        fault::count_only();
        EXPECT_EQ(r.status, race.status);
        EXPECT_EQ(r.err, race.err);
        const auto after = snapshot(path);
        EXPECT_TRUE(after == race.after) << described(after);
    }
}

// The log named through a link that another user swaps while the run works:
// the run goes on with the file it found or refuses, and it never reads one
// file and writes another.
TEST(Races, ALinkSwappedAtAnyStep)
{
    const std::string log = sample_log(40);
    const std::string victim = sample_log(20, "W9XYZ");
    for (Call call : {Call::open, Call::fstatat, Call::readlink, Call::flock, Call::fsync, Call::link, Call::rename}) {
        for (int nth = 1; nth <= 4; ++nth) {
            SCOPED_TRACE(std::string(fault::name(call)) + " #" + std::to_string(nth));
            TempDir dir;
            make_files(dir, {{"data/real.bin", log}, {"outside/victim.bin", victim}, {"X.BIN", "-> data/real.bin"}});
            const std::string path = dir.path().string();
            fault::Plan plan{call, nth, 0};
            plan.before = [&] {
                fs::remove(path + "/X.BIN");
                fs::create_symlink("outside/victim.bin", path + "/X.BIN");
            };
            fault::arm(plan);
            const InProcess r = ownpurge_in(path);
            fault::count_only();
            // One of the two files is rewritten as itself, or neither is.
            const bool real_done = read_file(path + "/data/real.bin") == purged(log) &&
                exists(path + "/data/real.OLD") && read_file(path + "/data/real.OLD") == log;
            const bool victim_done = read_file(path + "/outside/victim.bin") == purged(victim, "W9XYZ") &&
                exists(path + "/outside/victim.OLD") && read_file(path + "/outside/victim.OLD") == victim;
            const bool real_as_it_was = read_file(path + "/data/real.bin") == log && !exists(path + "/data/real.OLD");
            const bool victim_as_it_was =
                read_file(path + "/outside/victim.bin") == victim && !exists(path + "/outside/victim.OLD");
            if (r.status == 0)
                EXPECT_TRUE((real_done && victim_as_it_was) || (victim_done && real_as_it_was)) << r.out;
            else
                EXPECT_TRUE(r.status == 1 && real_as_it_was && victim_as_it_was) << r.err;
            EXPECT_EQ(list_dir(path + "/data").size() + list_dir(path + "/outside").size(), 3u);
        }
    }
}

// The final renames are not torn by a signal: every stopping signal waits
// while they are made.
TEST(Races, SignalsWaitDuringTheFinalRenames)
{
    TempDir dir;
    write_file(dir / "X.BIN", sample_log(40));
    write_file(dir / "X.OLD", "the earlier backup");
    int checked = 0;
    auto all_blocked = [&] {
        sigset_t now;
        ::sigprocmask(SIG_BLOCK, nullptr, &now);
        // Every one that can be held (the C library keeps two below
        // SIGRTMIN for itself).
        for (int sig = 1; sig <= SIGRTMAX; ++sig) {
            const bool held = sig != SIGKILL && sig != SIGSTOP && (sig < 32 || sig >= SIGRTMIN);
            if (held) {
                EXPECT_TRUE(sigismember(&now, sig)) << "signal " << sig;
            }
        }
        ++checked;
    };
    fault::count_only();
    fault::before_every(Call::rename, all_blocked);
    fault::before_every(Call::exchange, all_blocked);
    fault::before_every(Call::link, all_blocked);
    const InProcess r = ownpurge_in(dir.path().string());
    fault::count_only();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(checked, 3); // the log's second name, the swap of the new log and the log, the backup
}

TEST(Races, OutOfMemoryLeavesEveryFileAsItWas)
{
    for (Call call : {Call::write, Call::fsync, Call::link}) {
        SCOPED_TRACE(fault::name(call));
        TempDir dir;
        write_file(dir / "X.BIN", sample_log(40));
        write_file(dir / "X.OLD", "the earlier backup");
        const auto before = snapshot(dir.path());
        fault::arm({call, 1, 0, false, true});
        const InProcess r = ownpurge_in(dir.path().string());
        fault::count_only();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ownpurge: out of memory\n");
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

// A run killed at any step of the final renames (kill -9: nothing is
// cleaned up), then run again: the log as it was is somewhere at every
// step, and the rerun completes or says where it is.
TEST(Races, KilledInTheFinalRenamesThenRunAgain)
{
    const std::string log = sample_log(40);
    const std::string earlier = "the earlier backup";
    // The calls of the final sequence, counted in a run that is not stopped.
    TempDir reference;
    write_file(reference / "X.BIN", log);
    write_file(reference / "X.OLD", earlier);
    fault::count_only();
    ASSERT_EQ(ownpurge_in(reference.path().string()).status, 0);
    const auto counts = fault::counts();
    const std::string refusal = "X.OLD.new is the log as it was before an interrupted run; rename it to X.OLD or move it away\n";
    for (Call call : {Call::link, Call::rename, Call::unlink, Call::fsync}) {
        for (int nth = 1; nth <= counts[static_cast<std::size_t>(call)]; ++nth) {
            SCOPED_TRACE(std::string(fault::name(call)) + " #" + std::to_string(nth));
            TempDir dir;
            write_file(dir / "X.BIN", log);
            write_file(dir / "X.OLD", earlier);
            const std::string path = dir.path().string();
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                fault::Plan plan{call, nth, 0};
                plan.before = [] { ::_exit(137); };
                fault::arm(plan);
                ::_exit(ownpurge_in(path).status);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_TRUE(held_somewhere(path, log)) << "the log as it was is nowhere";
            const bool only_in_second_name = exists(path + "/X.OLD.new") && read_file(path + "/X.OLD.new") == log &&
                read_file(path + "/X.BIN") != log;
            const auto before_rerun = snapshot(path);
            const InProcess again = ownpurge_in(path);
            if (only_in_second_name) {
                EXPECT_EQ(again.status, 1);
                EXPECT_EQ(again.err, refusal);
                EXPECT_EQ(snapshot(path), before_rerun);
            } else {
                // A rerun on the log already purged changes nothing; the
                // killed run's second name of its backup may stay.
                EXPECT_EQ(again.status, 0) << again.err;
                EXPECT_TRUE(same_bytes(purged(log), read_file(path + "/X.BIN")));
                EXPECT_TRUE(same_bytes(log, read_file(path + "/X.OLD")));
                std::vector<std::string> names = list_dir(path);
                std::erase(names, "X.NEW");
                EXPECT_EQ(names, (std::vector<std::string>{"X.BIN", "X.OLD"}));
            }
        }
    }
}

// bandcut killed while it puts the six band logs in place: the earlier
// band logs are kept under second names, which the next run removes once
// its own six are in place.
TEST(Races, BandcutKilledInTheFinalRenamesThenRunAgain)
{
    const std::string log = sample_log(30);
    const std::string earlier = "an earlier band log";
    const std::vector<std::string> bands = {"10.bin", "15.bin", "160.bin", "20.bin", "40.bin", "80.bin"};
    for (int nth = 1; nth <= 8; ++nth) {
        SCOPED_TRACE("rename #" + std::to_string(nth));
        TempDir dir;
        write_file(dir / "X.BIN", log);
        for (const std::string& b : bands)
            write_file(dir / b, earlier);
        const std::string path = dir.path().string();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            fault::Plan plan{Call::rename, nth, 0};
            plan.before = [] { ::_exit(137); };
            fault::arm(plan);
            bandcut::Bandcut tool;
            ::_exit(run_in(path, tool, bandcut::info, {"x"}).status);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        bandcut::Bandcut tool;
        const InProcess again = run_in(path, tool, bandcut::info, {"x"});
        EXPECT_EQ(again.status, 0) << again.err;
        std::vector<std::string> all = bands;
        all.push_back("X.BIN");
        std::sort(all.begin(), all.end());
        EXPECT_EQ(list_dir(path), all);
    }
}

// Two runs that make the same new log share its new file's name: the
// folder is taken for the run, as bandcut takes its band logs' folder.
TEST(Races, LogloadsMakingOneNewLogOneAtATime)
{
    TempDir dir;
    write_file(dir / "in.adi", "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>20m <MODE:2>CW <EOR>\n");
    const auto before = snapshot(dir.path());
    const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    logload::Logload tool;
    const InProcess r = run_in(dir.path().string(), tool, logload::info, {"in.adi", "new"});
    ::close(held);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, ". is in use by another program\n");
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(Races, BandcutsInOneFolderOneAtATime)
{
    TempDir dir;
    write_file(dir / "X.BIN", sample_log(10));
    const auto before = snapshot(dir.path());
    const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    bandcut::Bandcut tool;
    const InProcess r = run_in(dir.path().string(), tool, bandcut::info, {"x"});
    ::close(held);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, ". is in use by another program\n");
    EXPECT_EQ(snapshot(dir.path()), before);
}

} // namespace
