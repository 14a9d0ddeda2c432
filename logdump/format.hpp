// A way logdump shows a log (text for a person, CSV, JSON, ADIF, Cabrillo
// for other software), and the table of them: each format is a file of its
// own and a row there. A format gets the header once, then the QSOs one at
// a time, and appends what it writes to a text that the caller writes out.
// Internal to logdump (and its tests).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.hpp"
#include "qso_values.hpp"
#include "tool_main.hpp"

namespace logdump {

// The version of logdump that ADIF and Cabrillo files name as their maker.
inline constexpr std::string_view written_by_version = "1.0";

struct LogInfo {
    std::string name; // as opened; "-" for standard input
    int version; // as read: 7 or 8
    logfile::Bytes header; // as version 8 holds it
    std::optional<std::uint64_t> qsos; // when known before the QSOs are read
};

class Format {
public:
    virtual ~Format() = default;
    virtual void begin(const LogInfo& log, std::string& out) = 0;
    virtual void qso(const logfile::QsoValues& v, logfile::Bytes record, std::string& out) = 0;
    virtual void end(std::string& out) = 0;
    // Lines for standard error once everything is written.
    virtual std::vector<std::string> closing_notes() const { return {}; }
    // What the QSOs hold was not all written: the run ends with exit status 1.
    virtual bool left_out() const { return false; }
    // The format would read the QSOs once before it begins: where the log is
    // a file that can be read twice, read_ahead() is given each in turn,
    // and then an empty record; a stream is read once, and it gets none.
    virtual bool reads_ahead() const { return false; }
    virtual void read_ahead(const LogInfo&, logfile::Bytes) {}
};

// The values of a format's own options, by the option's name, as given.
using OptionValues = std::map<std::string, std::string, std::less<>>;

// A format: the word --format takes for it, what makes it, and the options
// of its own that the command line takes for it.
struct FormatRow {
    std::string_view name;
    // For a terminal or not. Nothing, with the lines that say why, where a
    // file that its options name is refused (exit status 1).
    std::unique_ptr<Format> (*make)(bool terminal, const OptionValues& values);
    std::span<const logfile::OptionSpec> options = {};
    // Why a value of one of its options is refused, or nothing.
    std::optional<std::string> (*check)(std::string_view option, std::string_view value) = nullptr;
    // What the command line must give it that it lacks, or nothing: a wrong
    // command line (exit status 2).
    std::optional<std::string> (*lacking)(const OptionValues& values) = nullptr;
};

// Every format, the first the one shown without --format.
std::span<const FormatRow> format_rows();
const FormatRow* format_named(std::string_view name);

} // namespace logdump
