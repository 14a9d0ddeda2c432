// Texts in fields of fixed room: 8-bit characters, ended by a NUL when
// shorter than the room.
#pragma once

#include <cstring>
#include <string_view>

#include "bytes.hpp"

namespace logfile {

// The text of a field: its bytes up to the first NUL, or the whole room
// when the room holds no NUL. Never reads outside the field.
inline std::string_view get_text(Bytes block, Field field)
{
    const char* room = reinterpret_cast<const char*>(block.data() + field.offset);
    std::size_t n = 0;
    while (n < field.room && room[n] != '\0')
        ++n;
    return {room, n};
}

// get_text(block, field) == text, without looking for the NUL first.
inline bool text_equals(Bytes block, Field field, std::string_view text)
{
    const std::uint8_t* room = block.data() + field.offset;
    if (text.size() > field.room || std::memcmp(room, text.data(), text.size()) != 0)
        return false;
    return text.size() == field.room || room[text.size()] == 0;
}

// Writes `text` at the start of the field: when it is shorter than the room,
// its bytes and one NUL; otherwise its first room-many bytes and no NUL.
// The bytes of the field behind the NUL, and everything outside the field,
// are left as they are.
inline void put_text(MutableBytes block, Field field, std::string_view text)
{
    std::uint8_t* room = block.data() + field.offset;
    const std::size_t n = text.size() < field.room ? text.size() : field.room;
    for (std::size_t i = 0; i < n; ++i)
        room[i] = static_cast<std::uint8_t>(text[i]);
    if (n < field.room)
        room[n] = 0;
}

} // namespace logfile
