// The table of logdump's formats: a new format is a file that makes it and
// a row here.
#include "format.hpp"

#include <array>

namespace logdump {

std::unique_ptr<Format> make_text(bool terminal, const OptionValues& values);
std::unique_ptr<Format> make_csv(bool terminal, const OptionValues& values);
std::unique_ptr<Format> make_json(bool terminal, const OptionValues& values);
std::unique_ptr<Format> make_adif(bool terminal, const OptionValues& values);
extern const FormatRow cabrillo_format;

std::span<const FormatRow> format_rows()
{
    // Made at the first call: the options of the formats are taken from it
    // as other files are set up.
    static const std::array<FormatRow, 5> rows{{
        {"text", make_text},
        {"csv", make_csv},
        {"json", make_json},
        {"adif", make_adif},
        cabrillo_format,
    }};
    return rows;
}

const FormatRow* format_named(std::string_view name)
{
    for (const FormatRow& row : format_rows()) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

} // namespace logdump
