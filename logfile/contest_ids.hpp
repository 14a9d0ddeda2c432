// The names by which ADIF's CONTEST_ID and Cabrillo's CONTEST: tell the
// contests that the log's contest and mode rows stand for, and Cabrillo's
// words for the modes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace logfile {

// Cabrillo's words for the three modes: a QSO line's for the QSO's mode
// byte 1 to 3, CATEGORY-MODE's for the header's mode row 0 to 2.
struct CabrilloMode {
    std::string_view qso;
    std::string_view category;
};
inline constexpr std::array<CabrilloMode, 3> cabrillo_modes{{{"CW", "CW"}, {"PH", "SSB"}, {"RY", "RTTY"}}};

// The contest's name for a header's contest and mode rows, or nothing.
std::optional<std::string_view> contest_id(std::uint8_t contest, std::uint8_t mode);
// That name, or else the contest table's code of the row ("" for none).
std::string contest_named(std::uint8_t contest, std::uint8_t mode);

// The rows of the first contest that has the name. The mode row is left
// open when the name stands for every mode of its contest (IARU-HF).
struct ContestRows {
    std::uint8_t contest;
    std::optional<std::uint8_t> mode;
};
std::optional<ContestRows> contest_rows(std::string_view id);

} // namespace logfile
