// logdump's tool: its name, options and run. For its main, the tests and
// the fuzz targets.
#pragma once

#include "formats.hpp"
#include "tool_main.hpp"

namespace logdump {

extern const logfile::ToolInfo info;

// Shows a log, version 7 or 8, as text, CSV, JSON or ADIF on standard
// output. Only reads.
class Logdump : public logfile::Tool {
public:
    std::optional<std::string> set_option(std::size_t index, const char* value) override;
    logfile::Outcome run(const logfile::Operands& operands) override;

private:
    FormatKind format_ = FormatKind::text;
    std::optional<int> version_; // as the user forces it
    bool sent_given_ = false;
    std::optional<std::string> cabrillo_header_;
    CabrilloOptions cabrillo_;
};

} // namespace logdump
