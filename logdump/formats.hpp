// The four ways logdump shows a log: text for a person, CSV, JSON and ADIF
// for other software. Each gets the header once, then the QSOs one at a
// time, and appends what it writes to a text that the caller writes out.
// Internal to logdump (and its tests).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bytes.hpp"
#include "values.hpp"

namespace logdump {

enum class FormatKind { text, csv, json, adif };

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
    virtual void qso(const QsoValues& v, logfile::Bytes record, std::string& out) = 0;
    virtual void end(std::string& out) = 0;
    // A line for standard error once everything is written, or nothing.
    virtual std::optional<std::string> closing_note() const { return std::nullopt; }
};

// `terminal`: the output is a terminal, where no byte of a log text may act
// as a control.
std::unique_ptr<Format> make_format(FormatKind kind, bool terminal);

} // namespace logdump
