// logscore and logdump's claimed score on any country file and any QSOs: a
// run ends with exit 0 or 1, the two programs agree on the score, and the
// page is made wherever the sheet is.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "bytes.hpp"
#include "check.hpp"
#include "in_process.hpp"
#include "log_v8.hpp"
#include "logdump.hpp"
#include "logscore.hpp"
#include "text.hpp"

namespace fs = std::filesystem;
using namespace logfile;

namespace {

// The number after `tag` in `text`, digits and commas, as digits alone.
std::string figure_after(const std::string& text, std::string_view tag)
{
    const std::size_t at = text.find(tag);
    if (at == std::string::npos)
        return "";
    std::string digits;
    for (std::size_t i = at + tag.size(); i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ','); ++i) {
        if (text[i] != ',')
            digits += text[i];
    }
    return digits;
}

} // namespace

// The input: a byte for the contest row, a byte for the mode row, the
// country file up to the first NUL, then the QSO records.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t end = std::min(input.find('\0'), input.size());
    const std::string_view country_file = input.substr(0, end);
    std::string_view records = input.substr(std::min(end + 1, input.size()));
    records.remove_suffix(records.size() % record_v8_size);

    LogHeaderV8 header{};
    put_text(header, header_v8::version_text, "ZQ 8");
    put_text(header, header_v8::station_call, "K9ZQ");
    header[header_v8::contest.offset] = data[0] % 16;
    header[header_v8::mode.offset] = data[1] % 4;

    static const fs::path dir = fs::temp_directory_path() / ("zqfuzz-score." + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directory(dir);
    std::ofstream(dir / "cty.dat", std::ios::binary).write(country_file.data(), static_cast<std::streamsize>(country_file.size()));
    std::ofstream log(dir / "X.BIN", std::ios::binary);
    log.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    log.write(records.data(), static_cast<std::streamsize>(records.size()));
    log.close();

    logscore::Logscore score;
    const testing_support::InProcess s = testing_support::run_in(
        dir.string(), score, logscore::info, {"--cty=cty.dat", "--list=dupes", "--zone=8", "x"});
    FUZZ_CHECK(s.status == 0 || s.status == 1);
    logdump::Logdump dump;
    const testing_support::InProcess d = testing_support::run_in(
        dir.string(), dump, logdump::info, {"--format=cabrillo", "--sent=599 #", "--cty=cty.dat", "x"});
    FUZZ_CHECK(d.status == 0 || d.status == 1);
    // The page of the same log, its check and picture on any QSOs.
    std::ofstream(dir / "known.scp") << "W1AW\nDL1ABC\n";
    logscore::Logscore page;
    const testing_support::InProcess p = testing_support::run_in(
        dir.string(), page, logscore::info,
        {"--cty=cty.dat", "--check-list=known.scp", "--html=page.html", "--per-hour=1", "--minutes", "x"});
    FUZZ_CHECK(p.status == s.status);
    // The IARU's own zone is given to logscore alone; the rest must agree.
    if (s.status == 0 && d.out.find("CONTEST: IARU") == std::string::npos)
        FUZZ_CHECK(figure_after(s.out, " = ") == figure_after(d.out, "CLAIMED-SCORE: "));
    return 0;
}
