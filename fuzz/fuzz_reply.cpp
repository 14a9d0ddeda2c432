// bandcut's reply parser and name rule, and the base names of the other
// programs.
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "log_names.hpp"
#include "reply.hpp"

using namespace logfile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (std::optional<std::string> item = bandcut::parse_reply(input)) {
        FUZZ_CHECK(item->size() <= input.size());
        FUZZ_CHECK(input.find(*item) != std::string_view::npos);
        if (!input.empty() && input.find('"') == std::string_view::npos) {
            FUZZ_CHECK(item->find(',') == std::string::npos);
            FUZZ_CHECK(item->empty() || item->back() != ' ');
        }
        const std::string name = typed_log_name(*item);
        FUZZ_CHECK(split_path(name).file.find(".BIN") != std::string_view::npos);
        FUZZ_CHECK(split_path(name).directory == split_path(*item).directory);
    }

    for (bool upper : {false, true}) {
        const std::string base = log_base_name(input, upper);
        FUZZ_CHECK(base.size() <= input.size());
        FUZZ_CHECK(split_path(base).directory == split_path(input).directory);
        const std::string_view file = split_path(base).file;
        const std::size_t first = file.find_first_not_of('.');
        FUZZ_CHECK(first == std::string_view::npos || file.find('.', first) == std::string_view::npos);
        if (upper)
            FUZZ_CHECK(file.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos);
    }
    return 0;
}
