// The code tables of the six coded header fields. A version 7 header holds
// the code text, a version 8 header the row number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace logfile {

struct CodeRow {
    std::string_view code; // trailing blanks belong to the code
    std::string_view description;
};

struct CodeTable {
    const char* field; // the header field that uses the table
    std::span<const CodeRow> rows;
};

// The first row whose code begins with `text` (exact bytes, blanks and case
// count); the empty text finds row 0.
std::optional<std::uint8_t> find_code(const CodeTable& table, std::string_view text);

// The whole code of a row below the table's row count.
std::string_view code_at(const CodeTable& table, std::size_t row);
// A row's code without its trailing blanks, or nothing for a row beyond the
// table.
std::optional<std::string_view> code_text(const CodeTable& table, std::size_t row);

extern const CodeTable contest_table;
extern const CodeTable mode_table;
extern const CodeTable category_table;
extern const CodeTable radio_table;
extern const CodeTable port_table;
// Network row 3 is "Remote" when a version 7 code is read into a row, and
// "REMOTE" when a row is written down as a version 7 code.
extern const CodeTable network_table;
extern const CodeTable network_table_down;

} // namespace logfile
