// Every program on any bytes as its log: a run ends with exit 0 and its
// result in place (or, where it finds nothing to change, every file as it
// was), or exit 1 with every file as it was.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bandcut.hpp"
#include "bandrule.hpp"
#include "check.hpp"
#include "in_process.hpp"
#include "lift.hpp"
#include "logdump.hpp"
#include "ownpurge.hpp"
#include "sink.hpp"

namespace fs = std::filesystem;

namespace {

// Maps each file name to the file's whole contents, so comparing two snapshots shows a file that
// was added, lost or changed.
std::map<std::string, std::string> snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

struct Program {
    std::function<std::unique_ptr<logfile::Tool>()> tool;
    const logfile::ToolInfo* info;
    std::string log; // the file name it reads
    std::vector<std::string> made; // what a completed run leaves beside the log
    std::vector<std::string> args;
    bool may_change_nothing = false; // a log it has nothing to do to stays as it is
};

const std::vector<Program>& programs()
{
    static const std::vector<Program> all = {
        {[] { return std::make_unique<ownpurge::Ownpurge>(); }, &ownpurge::info, "X.BIN", {"X.OLD"}, {"x"}, true},
        {[] { return std::make_unique<sink::Sink>(); }, &sink::info, "x.bin", {"x.old"}, {"x"}},
        {[] { return std::make_unique<lift::Lift>(); }, &lift::info, "x.bin", {"x.old"}, {"x"}},
        {[] { return std::make_unique<bandrule::Bandrule>(); }, &bandrule::info, "X.BIN", {"X.TMR"},
         {"--per-hour=2", "--summary", "x"}},
        {[] { return std::make_unique<bandcut::Bandcut>(); }, &bandcut::info, "X.BIN",
         {"160.bin", "80.bin", "40.bin", "20.bin", "15.bin", "10.bin"}, {"x"}},
        {[] { return std::make_unique<logdump::Logdump>(); }, &logdump::info, "X.BIN", {}, {"--format=json", "x"}},
    };
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Program& p = programs()[data[0] % programs().size()];
    const std::string log(reinterpret_cast<const char*>(data + 1), size - 1);

    static const fs::path dir = fs::temp_directory_path() / ("zqfuzz." + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directory(dir);
    std::ofstream(dir / p.log, std::ios::binary) << log;
    for (const std::string& name : p.made)
        std::ofstream(dir / name, std::ios::binary) << "earlier";
    const auto before = snapshot(dir);

    auto tool = p.tool();
    const testing_support::InProcess r = testing_support::run_in(dir.string(), *tool, *p.info, p.args);
    const auto after = snapshot(dir);
    FUZZ_CHECK(r.status == 0 || r.status == 1);
    if (r.status == 1 || (p.may_change_nothing && after == before)) {
        FUZZ_CHECK(after == before);
    } else {
        FUZZ_CHECK(after.size() == before.size());
        for (const std::string& name : p.made) {
            FUZZ_CHECK(after.count(name) == 1);
            // The backup is the log as it was; anything else the run made
            // begins with a header or a line, never with the earlier bytes.
            if (name.ends_with("OLD") || name.ends_with("old"))
                FUZZ_CHECK(after.at(name) == log);
            else
                FUZZ_CHECK(after.at(name) != "earlier");
        }
    }
    return 0;
}
