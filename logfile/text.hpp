// Texts in fields of fixed room: 8-bit characters, ended by a NUL when
// shorter than the room.
#pragma once

#include <string_view>

#include "bytes.hpp"

namespace logfile {

// The text of a field: its bytes up to the first NUL, or the whole room
// when the room holds no NUL. Never reads outside the field.
std::string_view get_text(Bytes block, Field field);

// Writes `text` at the start of the field: when it is shorter than the room,
// its bytes and one NUL; otherwise its first room-many bytes and no NUL.
// The bytes of the field behind the NUL, and everything outside the field,
// are left as they are.
void put_text(MutableBytes block, Field field, std::string_view text);

} // namespace logfile
