// bandcut's reply parser and name rule, the base names of the other
// programs, and the search of a folder for a name in other letter case.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "folder.hpp"
#include "log_error.hpp"
#include "log_names.hpp"
#include "reply.hpp"

using namespace logfile;
namespace fs = std::filesystem;

namespace {

// Texts of different length are never equal here, as both ends are given to std::equal. The casts
// are needed because toupper is undefined for negative values.
bool same_ignoring_case(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

// Files named by the lines of the input (the last line is the name looked
// for): the name found is the exact one, or the one file in other case.
void check_letter_case(std::string_view input)
{
    // The process id keeps fuzzers running side by side out of each other's folder. It is emptied
    // for each input, so earlier files cannot count as matches.
    static const fs::path dir = fs::temp_directory_path() / ("zqfuzz-names." + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directory(dir);
    std::vector<std::string> names;
    // Stops after four usable names, so at most three files are made and the last name kept is the
    // one looked for. Without a further line feed, `end` is the input's size and the next start
    // ends the loop.
    for (std::size_t start = 0; start <= input.size() && names.size() < 4;) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        std::string name(input.substr(start, end - start));
        // The length 2 makes the NUL part of the set; without it the string would end at the
        // slash.
        if (!name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\0", 2)) == std::string::npos &&
            name.size() < 100)
            names.push_back(name);
        start = end + 1;
    }
    if (names.empty())
        return;
    const std::string wanted = names.back();
    names.pop_back();
    // unique drops only neighbours, hence the sort. A name left in twice would count one file as
    // two variants.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::size_t variants = 0;
    for (const std::string& name : names) {
        std::ofstream(dir / name) << "";
        variants += same_ignoring_case(name, wanted) && name != wanted;
    }
    const bool exact = fs::exists(dir / wanted);
    Folder folder;
    FUZZ_CHECK(folder.open(dir.string(), "") == 0);
    try {
        const std::string found = folder.match_letter_case(wanted);
        FUZZ_CHECK(same_ignoring_case(found, wanted));
        // An exact name wins over any variants, and a name with no match comes back unchanged.
        // With files "Ab" and "aB" and "ab" wanted, variants is 2 and only the LogError below is
        // accepted.
        if (exact || variants == 0)
            FUZZ_CHECK(found == wanted);
        else
            FUZZ_CHECK(variants == 1 && found != wanted && fs::exists(dir / found)); // several: refused
    } catch (const LogError&) {
        FUZZ_CHECK(!exact && variants > 1); // several in other case, none exact
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (std::optional<std::string> item = bandcut::parse_reply(input)) {
        FUZZ_CHECK(item->size() <= input.size());
        FUZZ_CHECK(input.find(*item) != std::string_view::npos);
        // Only a reply without quotes must give an item free of commas and of a space at its end.
        if (!input.empty() && input.find('"') == std::string_view::npos) {
            FUZZ_CHECK(item->find(',') == std::string::npos);
            FUZZ_CHECK(item->empty() || item->back() != ' ');
        }
        const std::string name = typed_log_name(*item);
        FUZZ_CHECK(split_path(name).file.find(".BIN") != std::string_view::npos);
        // Completing the name may touch the file part only, never the folder.
        FUZZ_CHECK(split_path(name).directory == split_path(*item).directory);
    }

    for (bool upper : {false, true}) {
        const std::string base = log_base_name(input, upper);
        FUZZ_CHECK(base.size() <= input.size());
        FUZZ_CHECK(split_path(base).directory == split_path(input).directory);
        const std::string_view file = split_path(base).file;
        // Leading dots belong to the name: "..a" passes, while "a.b" still has an extension and
        // fails. A file part of dots alone, or an empty one, passes too.
        const std::size_t first = file.find_first_not_of('.');
        FUZZ_CHECK(first == std::string_view::npos || file.find('.', first) == std::string_view::npos);
        if (upper)
            FUZZ_CHECK(file.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos);
    }
    check_letter_case(input);
    return 0;
}
