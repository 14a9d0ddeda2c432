// A text of a log, or a line that holds one, as the character data of XML
// (the pictures) and HTML (the page): a byte from 0x80 as its Latin-1
// character in UTF-8, a control byte as "?" but for a line end (a tooltip
// of many lines holds them), and the marks of both escaped.
#pragma once

#include <string>
#include <string_view>

#include "text.hpp"

namespace logfile {

inline void append_markup_text(std::string& out, std::string_view text)
{
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '\n': out += ch; break;
        default: append_shown_byte(out, ch, true); // XML 1.0 allows no C0 control, and C1 ones poorly
        }
    }
}

} // namespace logfile
