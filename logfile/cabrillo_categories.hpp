// The Cabrillo CATEGORY- lines that a log's category row stands for, and the
// row that a Cabrillo header's CATEGORY- lines stand for: one table, read
// one way by logdump and the other by logload.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace logfile {

// The tags, in the order they are written.
enum class CategoryTag : std::uint8_t { operator_, assisted, band, power, station, transmitter };
inline constexpr std::size_t category_tags = 6;
inline constexpr std::array<std::string_view, category_tags> category_tag_names{
    "CATEGORY-OPERATOR", "CATEGORY-ASSISTED", "CATEGORY-BAND",
    "CATEGORY-POWER",    "CATEGORY-STATION",  "CATEGORY-TRANSMITTER"};

// What the log tells beside its category row: the band of all its QSOs,
// where they are on one, and whether both stations made some. Unknown for
// a log read once.
struct LogBands {
    std::optional<std::string_view> only_band; // "20"
    bool both_stations = false;
};

// The lines of the category row (as tag and value, in the order above):
// nothing for a row beyond the table; CATEGORY-TRANSMITTER TWO for a log
// of both stations whose row says no other.
std::vector<std::pair<std::string_view, std::string>> category_lines(std::uint8_t row, const LogBands& log);

// The header's values by tag (empty: not given), and the row they stand
// for: of the rows whose every line is there, the one with most lines, the
// first of those; nothing where no row's are.
using CategoryValues = std::array<std::string, category_tags>;
std::optional<std::uint8_t> category_row_of(const CategoryValues& given);

} // namespace logfile
