// Texts in fields of fixed room: get_text, TextMatcher and put_text never
// read or write outside the field, and agree with one another.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check.hpp"
#include "text.hpp"

using namespace logfile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // The first two bytes place the field; the rest is the block, then a text.
    const std::size_t split = size > 3 ? 3 + data[2] % (size - 3 + 1) : 3;
    std::vector<std::uint8_t> block(data + 3, data + split);
    const std::string text(reinterpret_cast<const char*>(data + split), size - split);
    if (block.empty())
        return 0;
    const std::size_t offset = data[0] % block.size();
    const Field field{offset, 1 + data[1] % (block.size() - offset)};

    const std::string_view got = get_text(block, field);
    FUZZ_CHECK(got.size() <= field.room);
    FUZZ_CHECK(got.find('\0') == std::string_view::npos);
    FUZZ_CHECK(got.size() == field.room || block[field.offset + got.size()] == 0);
    if (field.room == TextMatcher::room) {
        FUZZ_CHECK(TextMatcher(got).matches(block, field));
        if (text.find('\0') == std::string::npos) // as the texts it is made from
            FUZZ_CHECK(TextMatcher(text).matches(block, field) == (got == text));
    }

    const std::vector<std::uint8_t> before = block;
    put_text(block, field, text);
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (i < field.offset || i >= field.offset + field.room)
            FUZZ_CHECK(block[i] == before[i]);
    }
    const std::string_view kept(text.data(), std::min(text.find('\0'), std::min(text.size(), field.room)));
    FUZZ_CHECK(get_text(block, field) == kept);
    return 0;
}
