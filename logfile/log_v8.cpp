/*
 * Tells a version 8 log by the four bytes at offset 32.
 */
#include "log_v8.hpp"

#include <algorithm>
#include <string_view>


namespace logfile {

bool is_version8(Bytes header)
{
    // Needed before subspan(), which must not reach past the block.
    if (header.size() < header_v8::version_text.offset + version8_mark.size())
        return false;
    auto at = header.subspan(header_v8::version_text.offset, version8_mark.size());
    return std::equal(at.begin(), at.end(), version8_mark.begin(), version8_mark.end(),
                      [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
}

} // namespace logfile
