// The names by which ADIF's CONTEST_ID and Cabrillo's CONTEST: tell the
// contests that the log's contest and mode rows stand for.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace logfile {

// The contest's name for a header's contest and mode rows, or nothing.
std::optional<std::string_view> contest_id(std::uint8_t contest, std::uint8_t mode);

// The rows of the first contest that has the name. The mode row is left
// open when the name stands for every mode of its contest (IARU-HF).
struct ContestRows {
    std::uint8_t contest;
    std::optional<std::uint8_t> mode;
};
std::optional<ContestRows> contest_rows(std::string_view id);

} // namespace logfile
