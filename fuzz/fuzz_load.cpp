// logload's three readers on any text: a run ends with exit 0 and a log of
// whole records whose JSON loads back as the same log, or with exit 1 and
// the folder as it was.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "check.hpp"
#include "in_process.hpp"
#include "logdump.hpp"
#include "logload.hpp"

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const formats[] = {"--from=json", "--from=adif", "--from=cabrillo"};
    const char* format = formats[data[0] % 3];
    static const fs::path dir = fs::temp_directory_path() / ("zqfuzz-load." + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directory(dir);
    std::ofstream(dir / "in", std::ios::binary).write(reinterpret_cast<const char*>(data + 1),
                                                     static_cast<std::streamsize>(size - 1));

    logload::Logload load;
    const testing_support::InProcess r = testing_support::run_in(dir.string(), load, logload::info, {format, "in", "x"});
    FUZZ_CHECK(r.status == 0 || r.status == 1);
    if (r.status == 1) {
        FUZZ_CHECK(!fs::exists(dir / "X.BIN") && !fs::exists(dir / "X.NEW"));
        return 0;
    }
    const std::string log = contents(dir / "X.BIN");
    FUZZ_CHECK(log.size() >= 1024 && (log.size() - 1024) % 50 == 0);

    // What logdump makes of it loads back as the same log.
    logdump::Logdump dump;
    const testing_support::InProcess json = testing_support::run_in(dir.string(), dump, logdump::info, {"--format=json", "X.BIN"});
    FUZZ_CHECK(json.status == 0);
    std::ofstream(dir / "x.json", std::ios::binary) << json.out;
    logload::Logload again;
    FUZZ_CHECK(testing_support::run_in(dir.string(), again, logload::info, {"x.json", "y"}).status == 0);
    FUZZ_CHECK(contents(dir / "Y.BIN") == log);
    return 0;
}
