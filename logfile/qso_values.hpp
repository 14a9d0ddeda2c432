// A QSO as the programs that read a log see it, the same everywhere: its
// band, mode, station, date and time and texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bytes.hpp"
#include "clock_text.hpp"
#include "code_tables.hpp"
#include "decimal.hpp"

namespace logfile {

struct QsoValues {
    std::uint64_t qso; // the record's position in the log, from 1
    std::optional<ClockReading> when; // none for a time of 0
    std::uint8_t band;
    std::uint8_t mode;
    bool other_station; // is_other_station()
    std::string_view call; // by the text rule, inside the record
    std::string_view text16;
};

QsoValues qso_values(std::uint64_t position, Bytes record_v8);

// The same, for the QSOs of a log in turn.
QsoValues qso_values(std::uint64_t position, Bytes record_v8, ClockReader& clock);

// The mode table's code without its trailing blanks for modes 1 to 3
// (row mode - 1), otherwise the number.
void append_mode(std::string& out, std::uint8_t mode);
// That code, or nothing for a mode without one.
std::optional<std::string_view> mode_name(std::uint8_t mode);
std::string_view station_text(bool other_station);

// ADIF's and Cabrillo's data is ASCII 32 to 126: any other byte as "?".
void append_ascii(std::string& out, std::string_view text);


} // namespace logfile
