// logdump's tool: its name, options and run. For its main, the tests and
// the fuzz targets.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "format.hpp"
#include "tool_main.hpp"

namespace logdump {

extern const logfile::ToolInfo info;

// Shows a log, version 7 or 8, in one of the formats of the table on
// standard output. Only reads.
class Logdump : public logfile::Tool {
public:
    std::optional<std::string> set_option(std::size_t index, const char* value) override;
    logfile::Outcome run(const logfile::Operands& operands) override;

private:
    const FormatRow* format_ = &format_rows().front();
    std::optional<int> version_; // as the user forces it
    // The values of the formats' own options, each format's by its row.
    std::map<const FormatRow*, OptionValues> values_;
};

} // namespace logdump
