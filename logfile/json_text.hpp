// A text as a JSON string: every byte that is not printable ASCII as
// \u00XX, so that a log's 8-bit texts read back byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace logfile {

namespace json_detail {
inline constexpr char hex_digits[] = "0123456789abcdef";
} // namespace json_detail

inline void append_json_string(std::string& out, std::string_view text)
{
    out += '"';
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c <= 0x7E) {
            out += ch;
        } else {
            out += "\\u00";
            out += json_detail::hex_digits[c >> 4];
            out += json_detail::hex_digits[c & 0x0F];
        }
    }
    out += '"';
}

// A member's name and the colon after it.
inline void append_json_key(std::string& out, std::string_view name)
{
    append_json_string(out, name);
    out += ": ";
}

} // namespace logfile
