/*
 * Copies as much of the text as the field holds, adding a NUL only when a byte is left over.
 */
#include "text.hpp"

#include <algorithm>

namespace logfile {

void put_text(MutableBytes block, Field field, std::string_view text)
{
    auto room = block.subspan(field.offset, field.room);
    std::size_t n = std::min(text.size(), room.size());
    std::copy_n(reinterpret_cast<const std::uint8_t*>(text.data()), n, room.begin());
    if (n < room.size())
        room[n] = 0;
}

} // namespace logfile
