// A log's texts as text and CSV show them, in cells of a width. Internal to
// logdump.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text.hpp"

namespace logdump {

// text and csv: a control byte as "?", a byte from 0x80 as its Latin-1
// character in UTF-8 (on a terminal, the C1 controls 0x80 to 0x9F as "?").
inline void append_shown(std::string& out, std::string_view text, bool terminal)
{
    for (char ch : text)
        logfile::append_shown_byte(out, ch, terminal);
}

inline void append_padded(std::string& out, std::string_view shown, std::size_t width, bool right)
{
    if (right)
        out.append(width > shown.size() ? width - shown.size() : 0, ' ');
    out += shown;
    if (!right)
        out.append(width > shown.size() ? width - shown.size() : 0, ' ');
}

} // namespace logdump
