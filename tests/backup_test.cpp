// --backup, as GNU's programs take it: the log that a run replaces is kept
// as NAME.OLD or as the next numbered NAME.OLD.~N~, and a numbered backup
// is never replaced, not even by one that another process makes at the
// last moment.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fault.hpp"
#include "fs.hpp"
#include "in_process.hpp"
#include "logload.hpp"
#include "logs.hpp"
#include "ownpurge.hpp"

namespace {

using namespace testing_support;
using fault::Call;

// A log of four QSOs, one of them with the station's own call.
const std::string log = log_v8(make_header_v8("K9ZQ"),
                               make_records_v8({{"W1AW", 4}, {"K9ZQ", 4}, {"DL1AB", 3}, {"OH2BH", 2}}));
// What ownpurge makes of it.
const std::string purged = log_v8(make_header_v8("K9ZQ"), make_records_v8({{"W1AW", 4}, {"DL1AB", 3}, {"OH2BH", 2}}));
const std::string earlier = "an earlier backup";
// A version 7 log of three QSOs, as lift left it beside the log it made.
const std::string v7 = std::string(398, '\0') + std::string(3 * 37, 'q');

std::map<std::string, std::string> contents(const TempDir& dir)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : list_dir(dir.path()))
        files[name] = read_file(dir / name);
    return files;
}

// Runs ownpurge with VERSION_CONTROL set (or unset), as the shell would.
InProcess ownpurge_in(const TempDir& dir, const std::vector<std::string>& args, const char* version_control)
{
    if (version_control)
        ::setenv("VERSION_CONTROL", version_control, 1);
    else
        ::unsetenv("VERSION_CONTROL");
    ownpurge::Ownpurge tool;
    InProcess r = run_in(dir.path(), tool, ownpurge::info, args);
    ::unsetenv("VERSION_CONTROL");
    return r;
}

TEST(Backup, KeptAsGnuProgramsKeepTheirs)
{
    const std::string refused = "ownpurge: backup type '%s' refused: a log is never replaced without a backup\n"
                                "Try 'ownpurge --help' for more information.\n";
    auto refusal = [&](const std::string& word) {
        std::string line = refused;
        return line.replace(line.find("%s"), 2, word);
    };
    struct Case {
        const char* what;
        std::vector<std::string> options;
        const char* version_control; // nullptr: unset
        std::map<std::string, std::string> before; // besides X.BIN
        std::map<std::string, std::string> after; // all of the folder; empty: as before
        int status = 0;
        std::string err = "";
        int runs = 1;
    };
    const Case cases[] = {
        {"no option: NAME.OLD, replaced", {}, "numbered", {{"X.OLD", earlier}}, {{"X.BIN", purged}, {"X.OLD", log}}},
        {"simple", {"--backup=simple"}, nullptr, {{"X.OLD", earlier}}, {{"X.BIN", purged}, {"X.OLD", log}}},
        {"numbered beside NAME.OLD", {"--backup=numbered"}, nullptr, {{"X.OLD", earlier}},
         {{"X.BIN", purged}, {"X.OLD", earlier}, {"X.OLD.~1~", log}}},
        {"numbered twice: the second finds nothing to change and keeps the first run's backup",
         {"--backup=numbered"}, nullptr, {}, {{"X.BIN", purged}, {"X.OLD.~1~", log}}, 0, "", 2},
        {"a version 7 log at NAME.OLD is kept, the run's backup numbered", {}, nullptr, {{"X.OLD", v7}},
         {{"X.BIN", purged}, {"X.OLD", v7}, {"X.OLD.~1~", log}}, 0,
         "X.OLD holds a version 7 log; this run's backup is X.OLD.~1~\n"},
        {"the same past numbered backups", {"--backup=existing"}, nullptr, {{"x.old", v7}, {"X.OLD.~4~", earlier}},
         {{"X.BIN", purged}, {"x.old", v7}, {"X.OLD.~4~", earlier}, {"X.OLD.~5~", log}}},
        {"a file of another size at NAME.OLD is replaced", {}, nullptr, {{"X.OLD", v7 + "q"}},
         {{"X.BIN", purged}, {"X.OLD", log}}},
        {"numbered past the highest, in its letter case", {"--backup=nu"}, nullptr,
         {{"X.OLD.~2~", earlier}, {"x.old.~10~", earlier}, {"X.OLD.~x~", earlier}},
         {{"X.BIN", purged}, {"X.OLD.~2~", earlier}, {"x.old.~10~", earlier}, {"X.OLD.~x~", earlier},
          {"x.old.~11~", log}}},
        {"numbered past a number of any size", {"--backup=t"}, nullptr, {{"X.OLD.~99999999999999999999~", earlier}},
         {{"X.BIN", purged}, {"X.OLD.~99999999999999999999~", earlier}, {"X.OLD.~100000000000000000000~", log}}},
        {"existing, with a numbered backup", {"--backup=existing"}, nullptr, {{"X.OLD", earlier}, {"X.OLD.~1~", earlier}},
         {{"X.BIN", purged}, {"X.OLD", earlier}, {"X.OLD.~1~", earlier}, {"X.OLD.~2~", log}}},
        {"existing, without one", {"--backup=nil"}, nullptr, {{"X.OLD", earlier}}, {{"X.BIN", purged}, {"X.OLD", log}}},
        {"--backup alone: VERSION_CONTROL", {"--backup"}, "numbered", {{"X.OLD", earlier}},
         {{"X.BIN", purged}, {"X.OLD", earlier}, {"X.OLD.~1~", log}}},
        {"--backup alone, VERSION_CONTROL unset: existing", {"--backup"}, nullptr, {{"X.OLD", earlier}},
         {{"X.BIN", purged}, {"X.OLD", log}}},
        {"a value wins over VERSION_CONTROL", {"--backup=simple"}, "numbered", {}, {{"X.BIN", purged}, {"X.OLD", log}}},
        {"none refused", {"--backup=none"}, nullptr, {{"X.OLD", earlier}}, {}, 2, refusal("none")},
        {"off refused", {"--backup=off"}, nullptr, {}, {}, 2, refusal("off")},
        {"none in VERSION_CONTROL refused", {"--backup"}, "none", {}, {}, 2,
         "ownpurge: backup type 'none' in VERSION_CONTROL refused: a log is never replaced without a backup\n"
         "Try 'ownpurge --help' for more information.\n"},
        {"a word of several meanings", {"--backup=n"}, nullptr, {}, {}, 2,
         "ownpurge: ambiguous backup type 'n' (simple, numbered or existing)\n"
         "Try 'ownpurge --help' for more information.\n"},
        {"an unknown word in VERSION_CONTROL", {"--backup"}, "sometimes", {}, {}, 2,
         "ownpurge: invalid backup type 'sometimes' in VERSION_CONTROL (simple, numbered or existing)\n"
         "Try 'ownpurge --help' for more information.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "X.BIN", log);
        for (const auto& [name, bytes] : c.before)
            write_file(dir / name, bytes);
        const auto before = contents(dir);
        std::vector<std::string> args = c.options;
        args.push_back("x");
        InProcess r{};
        for (int run = 0; run < c.runs; ++run)
            r = ownpurge_in(dir, args, c.version_control);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status != 0 || !c.err.empty()) {
            EXPECT_EQ(r.err, c.err);
        }
        EXPECT_EQ(contents(dir), c.after.empty() ? before : c.after);
    }
}

// The log's second name is made first, then renamed to the backup's; a
// failure between the two, or a numbered backup that another process makes
// there meanwhile, leaves every file as it was, and the other's file too.
TEST(Backup, ANumberedBackupIsNeverReplaced)
{
    const std::string others = "another process's file";
    struct Case {
        const char* what;
        int error; // of the second rename; 0: another process takes the name just before it
        std::string err;
    };
    const Case cases[] = {
        {"the rename to the backup fails", EIO,
         "ownpurge: cannot rename X.OLD.~1~.new to X.OLD.~1~: Input/output error\n"},
        {"the backup's name is taken meanwhile", 0,
         "X.OLD.~1~ was made by another program meanwhile; nothing was replaced\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "X.BIN", log);
        std::map<std::string, std::string> expected = contents(dir);
        fault::Plan plan{Call::rename, 1, c.error}; // the one after the new log and the log swap names
        if (c.error == 0) {
            plan.before = [&] { write_file(dir / "X.OLD.~1~", others); };
            expected["X.OLD.~1~"] = others;
        }
        fault::arm(plan);
        const InProcess r = ownpurge_in(dir, {"--backup=numbered", "x"}, nullptr);
        EXPECT_TRUE(fault::fired());
        fault::count_only();
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
        EXPECT_EQ(contents(dir), expected);
    }
}

// logload replaces a log as the rewriting programs do, with the same
// choice of backup.
TEST(Backup, LogloadKeepsTheLogItReplaces)
{
    TempDir dir;
    write_file(dir / "X.BIN", log);
    write_file(dir / "X.OLD", earlier);
    write_file(dir / "in.adi", "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>20m <MODE:2>CW <EOR>\n");
    logload::Logload tool;
    const InProcess r = run_in(dir.path(), tool, logload::info, {"--backup=numbered", "in.adi", "x"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with("The original X.BIN has been saved in X.OLD.~1~.\n")) << r.out;
    EXPECT_EQ(read_file(dir / "X.OLD.~1~"), log);
    EXPECT_EQ(read_file(dir / "X.OLD"), earlier);
}

} // namespace
