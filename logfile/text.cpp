#include "text.hpp"

#include <algorithm>

namespace logfile {

std::string_view get_text(Bytes block, Field field)
{
    auto room = block.subspan(field.offset, field.room);
    auto end = std::find(room.begin(), room.end(), std::uint8_t{0});
    return {reinterpret_cast<const char*>(room.data()), static_cast<std::size_t>(end - room.begin())};
}

void put_text(MutableBytes block, Field field, std::string_view text)
{
    auto room = block.subspan(field.offset, field.room);
    std::size_t n = std::min(text.size(), room.size());
    std::copy_n(reinterpret_cast<const std::uint8_t*>(text.data()), n, room.begin());
    if (n < room.size())
        room[n] = 0;
}

} // namespace logfile
