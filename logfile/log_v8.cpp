#include "log_v8.hpp"

#include <algorithm>
#include <string_view>


namespace logfile {

bool is_version8(Bytes header)
{
    constexpr std::string_view mark = "ZQ 8";
    if (header.size() < header_v8::version_text.offset + mark.size())
        return false;
    auto at = header.subspan(header_v8::version_text.offset, mark.size());
    return std::equal(at.begin(), at.end(), mark.begin(), mark.end(),
                      [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
}

} // namespace logfile
