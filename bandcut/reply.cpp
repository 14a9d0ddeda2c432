/*
 * Cuts the single item out of a reply line, then judges what follows it.
 */
#include "reply.hpp"

namespace bandcut {

std::optional<std::string> parse_reply(std::string_view line)
{
    std::size_t start = line.find_first_not_of(" \t\n");
    // A blank reply is an empty item, not a refusal, so ask_name does not prompt again.
    if (start == std::string_view::npos)
        return std::string();
    line.remove_prefix(start);

    std::string_view item;
    std::string_view rest;
    if (line.front() == '"') {
        std::size_t close = line.find('"', 1);
        // Without a closing quote the item runs to the end, blanks included.
        item = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        rest = close == std::string_view::npos ? std::string_view() : line.substr(close + 1);
    } else {
        std::size_t comma = line.find(',');
        item = line.substr(0, comma);
        // The comma stays in rest, so even "A," is refused.
        rest = comma == std::string_view::npos ? std::string_view() : line.substr(comma);
        std::size_t last = item.find_last_not_of(' ');
        item = item.substr(0, last == std::string_view::npos ? 0 : last + 1);
    }
    if (rest.find_first_not_of(' ') != std::string_view::npos)
        return std::nullopt;
    return std::string(item);
}

} // namespace bandcut
