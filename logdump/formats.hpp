// The ways logdump shows a log: text for a person, CSV, JSON, ADIF and
// Cabrillo for other software. Each gets the header once, then the QSOs one
// at a time, and appends what it writes to a text that the caller writes
// out.
// Internal to logdump (and its tests).
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bytes.hpp"
#include "values.hpp"

namespace logdump {

enum class FormatKind { text, csv, json, adif, cabrillo };

// The version of logdump that ADIF and Cabrillo files name as their maker.
inline constexpr std::string_view written_by_version = "1.0";

// What a look over all the QSOs finds before any is shown, where the log is
// a file that can be read twice.
struct LogScan {
    std::bitset<256> modes; // the QSOs' mode bytes
    bool other_station = false; // a QSO of the other station
    bool run_station = false; // and of the run station
};

struct LogInfo {
    std::string name; // as opened; "-" for standard input
    int version; // as read: 7 or 8
    logfile::Bytes header; // as version 8 holds it
    std::optional<std::uint64_t> qsos; // when known before the QSOs are read
    std::optional<LogScan> scan; // for a format that asks for it, when it can be had
};

class Format {
public:
    virtual ~Format() = default;
    virtual void begin(const LogInfo& log, std::string& out) = 0;
    virtual void qso(const QsoValues& v, logfile::Bytes record, std::string& out) = 0;
    virtual void end(std::string& out) = 0;
    // Lines for standard error once everything is written.
    virtual std::vector<std::string> closing_notes() const { return {}; }
    // What the QSOs hold was not all written: the run ends with exit status 1.
    virtual bool left_out() const { return false; }
    // The format would look over the QSOs before it begins.
    virtual bool wants_scan() const { return false; }
};

// Cabrillo's own options, and the header lines of the operator's file.
struct CabrilloOptions {
    std::string sent; // the exchange sent, "#" for the QSO's serial number
    enum class Transmitter { automatic, always, never } transmitter = Transmitter::automatic;
    std::vector<std::pair<std::string, std::string>> header_lines; // tag and whole line
};

// `terminal`: the output is a terminal, where no byte of a log text may act
// as a control.
std::unique_ptr<Format> make_format(FormatKind kind, bool terminal, const CabrilloOptions& cabrillo);

} // namespace logdump
