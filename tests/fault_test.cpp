// Every system call a program makes to files, failed in turn: whatever
// fails, a run ends with exactly the new result (exit 0) or with a message
// and every file as it was (exit 1); after the final rename only, the new
// result, and a line that says it is in place. Nothing is left behind
// unnamed and no descriptor stays open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bandcut.hpp"
#include "bandrule.hpp"
#include "country_fixture.hpp"
#include "fault.hpp"
#include "fs.hpp"
#include "in_process.hpp"
#include "lift.hpp"
#include "log_v7.hpp"
#include "logdump.hpp"
#include "logload.hpp"
#include "logscore.hpp"
#include "logs.hpp"
#include "ownpurge.hpp"
#include "sink.hpp"
#include "text.hpp"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using fault::Call;

// A folder's state in a line: each name with its size and a checksum.
std::string summary(const std::map<std::string, std::string>& files)
{
    std::string text;
    for (const auto& [name, bytes] : files) {
        std::uint32_t sum = 0;
        for (char c : bytes)
            sum = sum * 31 + static_cast<unsigned char>(c);
        text += name + ":" + std::to_string(bytes.size()) + ":" + std::to_string(sum) + " ";
    }
    return text;
}

// What is in `after` but not in `result`, when everything else is equal.
std::optional<std::vector<std::string>> extra_files(const std::map<std::string, std::string>& after,
                                                    const std::map<std::string, std::string>& result)
{
    std::vector<std::string> extra;
    for (const auto& [name, bytes] : after) {
        auto it = result.find(name);
        if (it == result.end())
            extra.push_back(name);
        else if (it->second != bytes)
            return std::nullopt;
    }
    if (after.size() - extra.size() != result.size())
        return std::nullopt;
    return extra;
}

std::size_t open_descriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

struct Family {
    const char* name;
    std::function<std::unique_ptr<logfile::Tool>()> tool;
    const logfile::ToolInfo* info;
    std::vector<std::string> args;
    std::map<std::string, std::string> files; // the folder before the run
    std::string input = ""; // a file of the folder on standard input
};

std::string log_v8_fixture()
{
    std::vector<Qso> qsos;
    for (int i = 0; i < 30; ++i)
        qsos.push_back({i % 7 == 0 ? "K9ZQ" : "W" + std::to_string(i), static_cast<std::uint8_t>(1 + i % 6),
                        static_cast<std::uint8_t>(i % 3 ? 0 : 0x08), 1732345200 + 200 * i});
    return log_v8(make_header_v8("K9ZQ"), make_records_v8(qsos)) + "frag";
}

std::string log_v7_fixture()
{
    logfile::LogHeaderV7 h{};
    logfile::put_text(h, logfile::header_v7::station_call, "K9ZQ");
    std::vector<logfile::QsoRecordV7> records(25);
    for (std::size_t i = 0; i < records.size(); ++i)
        logfile::put_text(records[i], logfile::record_v7::call, "DL" + std::to_string(i));
    return log_v7(h, records);
}

const std::string bands = "an earlier band log";

const std::string json_fixture = "{\"header\": {\"station_call\": \"K9ZQ\"}, \"qsos\": [\n"
                                 "{\"date\": \"2024-11-23\", \"time\": \"00:00:10\", \"band\": \"40\", \"call\": \"W1AW\"},\n"
                                 "{\"band\": 4, \"call\": \"DL1AB\", \"station\": \"other\"}\n]}\n";
const std::string adif_fixture = "<CALL:4>W1AW <QSO_DATE:8>20241123 <TIME_ON:4>0000 <BAND:3>20m <MODE:2>CW <EOR>\n"
                                 "<CALL:5>DL1AB <QSO_DATE:8>20241123 <TIME_ON:4>0001 <FREQ:4>7.01 <MODE:3>SSB <EOR>\n";

// One table per family of programs.
std::vector<Family> rewriting()
{
    const std::string v8 = log_v8_fixture();
    return {
        {"ownpurge", [] { return std::make_unique<ownpurge::Ownpurge>(); }, &ownpurge::info, {"x"},
         {{"X.BIN", v8}, {"X.OLD", "the earlier backup"}}},
        {"sink", [] { return std::make_unique<sink::Sink>(); }, &sink::info, {"x"},
         {{"x.bin", v8}, {"x.old", "the earlier backup"}}},
        {"lift", [] { return std::make_unique<lift::Lift>(); }, &lift::info, {"x"}, {{"x.bin", log_v7_fixture()}}},
        {"logload, replacing a log", [] { return std::make_unique<logload::Logload>(); }, &logload::info,
         {"in.json", "x"}, {{"X.BIN", v8}, {"X.OLD", "the earlier backup"}, {"in.json", json_fixture}}},
        {"logload, a new log", [] { return std::make_unique<logload::Logload>(); }, &logload::info, {"in.adi", "x"},
         {{"in.adi", adif_fixture}}},
    };
}

std::vector<Family> reading()
{
    const std::string v8 = log_v8_fixture();
    return {
        {"bandrule", [] { return std::make_unique<bandrule::Bandrule>(); }, &bandrule::info, {"--per-hour=1", "x"},
         {{"X.BIN", v8}, {"X.TMR", "the earlier report"}}},
        // The picture in a folder of its own: both files take their places, or neither.
        {"bandrule --svg", [] { return std::make_unique<bandrule::Bandrule>(); }, &bandrule::info,
         {"--svg=drawn/p.svg", "--per-hour=1", "x"},
         {{"X.BIN", v8}, {"X.TMR", "the earlier report"}, {"drawn/p.svg", "the earlier picture"}}},
        {"bandcut", [] { return std::make_unique<bandcut::Bandcut>(); }, &bandcut::info, {"x"},
         {{"X.BIN", v8}, {"160.bin", bands}, {"20.bin", bands}, {"10.bin", bands}}},
        {"logdump", [] { return std::make_unique<logdump::Logdump>(); }, &logdump::info, {"--format=json", "x"},
         {{"X.BIN", v8}}},
        // Cabrillo reads the log twice, the second time from its first QSO,
        // and a country file to count the claimed score with.
        {"logdump cabrillo", [] { return std::make_unique<logdump::Logdump>(); }, &logdump::info,
         {"--format=cabrillo", "--sent=599 #", "--cty=cty.dat", "x"}, {{"X.BIN", v8}, {"cty.dat", small_country_file}}},
        {"logscore", [] { return std::make_unique<logscore::Logscore>(); }, &logscore::info,
         {"--cty=cty.dat", "--check-list=known.scp", "--list=unknown", "--list=dupes", "x"},
         {{"X.BIN", v8}, {"cty.dat", small_country_file}, {"known.scp", "W1\nW2\n"}}},
        // The page takes its place when complete, or leaves the earlier one.
        {"logscore --html", [] { return std::make_unique<logscore::Logscore>(); }, &logscore::info,
         {"--cty=cty.dat", "--check-list=known.scp", "--html=page.html", "--per-hour=1", "x"},
         {{"X.BIN", v8}, {"cty.dat", small_country_file}, {"known.scp", "W1\nW2\n"}, {"page.html", "the earlier page"}}},
        // A log on standard input is read with read(), not mapped.
        {"logdump -", [] { return std::make_unique<logdump::Logdump>(); }, &logdump::info, {"--format=csv", "-"},
         {{"X.BIN", v8}}, "X.BIN"},
    };
}

// The errors worth trying for each kind of call.
std::vector<int> errors_for(Call call)
{
    switch (call) {
    case Call::read: return {EIO, EINTR};
    case Call::write:
    case Call::writev: return {EIO, ENOSPC, EDQUOT, EINTR};
    case Call::fsync:
    case Call::close: return {EIO, ENOSPC, EDQUOT};
    case Call::open: return {EACCES, EROFS, ENOSPC, EMFILE};
    case Call::mmap: return {ENOMEM, EIO};
    case Call::sync_file_range: return {EIO, ENOSPC};
    case Call::link: return {EPERM, EOPNOTSUPP, EIO, EROFS};
    case Call::unlink:
    case Call::rename: return {EACCES, EROFS, EIO};
    case Call::exchange: return {EACCES, EIO, EINVAL};
    default: return {EIO, EACCES};
    }
}

// What the file system lacks: hard links, or a swap of two names in one
// step (every such call fails as there); each other call fails in turn
// besides.
struct Lacking {
    std::optional<Call> call;
    int error = 0;
};

void sweep(const std::vector<Family>& families, Lacking lacking = {})
{
    constexpr int most_calls = 40; // per kind: covers a whole run of these small logs
    for (const Family& family : families) {
        SCOPED_TRACE(family.name);
        TempDir reference;
        for (const auto& [name, bytes] : family.files)
            write_file(reference / name, bytes);
        fault::count_only();
        if (lacking.call)
            fault::fail_every(*lacking.call, lacking.error);
        auto tool = family.tool();
        const InProcess expected = run_in(reference.path(), *tool, *family.info, family.args, family.input);
        ASSERT_EQ(expected.status, 0) << expected.err;
        const auto result = snapshot(reference.path());
        const auto calls = fault::counts();

        std::size_t runs = 0;
        for (std::size_t kind = 0; kind < fault::call_kinds; ++kind) {
            const Call call = static_cast<Call>(kind);
            if (call == lacking.call)
                continue;
            std::vector<fault::Plan> plans;
            for (int nth = 1; nth <= std::min(calls[kind], most_calls); ++nth) {
                for (int error : errors_for(call))
                    plans.push_back({call, nth, error});
                if (call == Call::read || call == Call::write || call == Call::writev)
                    plans.push_back({call, nth, 0, true});
            }
            for (const fault::Plan& plan : plans) {
                const std::string what = std::string(fault::name(call)) + " #" + std::to_string(plan.nth) + " " +
                    (plan.short_transfer ? "short" : std::strerror(plan.error));
                SCOPED_TRACE(what);
                TempDir dir;
                for (const auto& [name, bytes] : family.files)
                    write_file(dir / name, bytes);
                const auto before = snapshot(dir.path());
                const std::size_t descriptors = open_descriptors();

                fault::arm(plan);
                if (lacking.call)
                    fault::fail_every(*lacking.call, lacking.error);
                auto t = family.tool();
                const InProcess r = run_in(dir.path(), *t, *family.info, family.args, family.input);
                const bool fired = fault::fired();
                fault::count_only();
                ++runs;

                ASSERT_TRUE(fired || r.status == 0) << r.err;
                const auto after = snapshot(dir.path());
                EXPECT_EQ(open_descriptors(), descriptors);
                // A log that cannot be mapped is read instead; a file that
                // cannot be written out early is written out when synced.
                const bool must_succeed = plan.short_transfer || plan.error == EINTR || plan.call == Call::mmap ||
                    plan.call == Call::sync_file_range || (plan.call == Call::exchange && plan.error == EINVAL);
                // A file left over once the result is in place is named in
                // a line of its own, and the run ends with exit status 1.
                const auto extra = extra_files(after, result);
                if (r.status == 0) {
                    EXPECT_EQ(after, result) << summary(after) << "\n" << summary(result);
                    EXPECT_EQ(r.out, expected.out);
                } else {
                    EXPECT_FALSE(must_succeed) << r.err;
                    EXPECT_EQ(r.status, 1);
                    EXPECT_FALSE(r.err.empty());
                    const bool leftovers_named = extra && std::all_of(extra->begin(), extra->end(), [&](const std::string& name) {
                        return r.err.find("remove " + name + ": ") != std::string::npos;
                    });
                    EXPECT_TRUE(after == before || leftovers_named)
                        << r.err << "\nafter:  " << summary(after) << "\nbefore: " << summary(before)
                        << "\nresult: " << summary(result);
                    // A failure once the result is in place says so.
                    if (after != before) {
                        EXPECT_NE(r.err.find(", but could not "), std::string::npos) << r.err;
                    }
                }
                if (::testing::Test::HasFailure())
                    return; // one case tells enough
            }
        }
        EXPECT_GT(runs, 10u); // the sweep did run
    }
}

TEST(FaultSweep, ProgramsThatRewriteALog)
{
    sweep(rewriting());
}

TEST(FaultSweep, ProgramsThatReadALogAndWriteBesideIt)
{
    sweep(reading());
}

// Where no hard link can be made, the backup and the earlier band logs are
// kept as synced copies: the same promise holds with every other failure.
TEST(FaultSweep, WhereNoHardLinkCanBeMade)
{
    std::vector<Family> families = rewriting();
    families.push_back(reading()[1]); // bandrule --svg
    families.push_back(reading()[2]); // bandcut
    sweep(families, {Call::link, EPERM});
}

// Where two names cannot be swapped in one step, the log is replaced by a
// rename after a look: the same promise holds.
TEST(FaultSweep, WhereNamesCannotBeSwapped)
{
    sweep(rewriting(), {Call::exchange, EINVAL});
}

// A check that cannot be made never passes: bandcut asked to cut the band
// log 160.bin into band logs must refuse whichever look at a file fails.
TEST(FaultSweep, AFailedLookNeverLetsAnOutputBeTheLog)
{
    for (int nth = 1; nth <= 30; ++nth) {
        SCOPED_TRACE("fstatat #" + std::to_string(nth));
        TempDir dir;
        write_file(dir / "160.BIN", log_v8_fixture());
        const auto before = snapshot(dir.path());
        fault::arm({Call::fstatat, nth, EIO});
        bandcut::Bandcut tool;
        const InProcess r = run_in(dir.path(), tool, bandcut::info, {"160"});
        fault::count_only();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

} // namespace
