// A QSO's values as the texts that a loader reads write them: bands and
// modes by name, dates and times in their several shapes. Internal to
// logload (and its tests).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "log_v8.hpp"

namespace logload {

// The record's texts that every reader fills.
inline constexpr const logfile::NamedField& call_field = *field_named(logfile::record_v8::fields, "call");
inline constexpr const logfile::NamedField& exchange_field = *field_named(logfile::record_v8::fields, "text16");

// "160" to "10": the band's number.
std::optional<std::uint8_t> band_named(std::string_view metres);
// "CW", "SSB" or "RTTY", as logdump writes them: the mode's number.
std::optional<std::uint8_t> mode_named(std::string_view name);

// The log's time of a date "YYYY-MM-DD" and a time "HH:MM:SS"; nothing for
// any other text, or a date and time that a log cannot hold.
std::optional<std::int32_t> time_of(std::string_view date, std::string_view time);
// The same for the shapes without marks: "YYYYMMDD", and "HHMM" or "HHMMSS".
std::optional<std::int32_t> time_of_compact(std::string_view date, std::string_view time);
// Cabrillo's: "YYYY-MM-DD" and "HHMM".
std::optional<std::int32_t> time_of_minutes(std::string_view date, std::string_view hhmm);

} // namespace logload
