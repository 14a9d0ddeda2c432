// logload's tool: its name, options and run. For its main, the tests and
// the fuzz targets.
#pragma once

#include <optional>
#include <string>

#include "adif_reader.hpp"
#include "backup.hpp"
#include "cabrillo_reader.hpp"
#include "tool_main.hpp"

namespace logload {

extern const logfile::ToolInfo info;

// Builds a version 8 log from a text: logdump's JSON, an ADIF file or a
// Cabrillo file.
class Logload : public logfile::Tool {
public:
    std::optional<std::string> set_option(std::size_t index, const char* value) override;
    logfile::Outcome run(const logfile::Operands& operands) override;

    enum class Format { json, adif, cabrillo };

private:
    std::optional<Format> format_; // as the user names it
    std::optional<std::string> header_from_;
    logfile::BackupControl backup_ = logfile::BackupControl::simple;
    AdifOptions adif_;
    CabrilloReading cabrillo_;
};

} // namespace logload
