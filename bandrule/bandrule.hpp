// bandrule's tool: its name, options and run. For its main, the tests and
// the fuzz targets.
#pragma once

#include <optional>
#include <string>

#include "band_check.hpp"
#include "tool_main.hpp"

namespace bandrule {

extern const logfile::ToolInfo info;

// Lists the band changes of both stations of the log and reports those that
// come too soon after the band period before them.
class Bandrule : public logfile::Tool {
public:
    std::optional<std::string> set_option(std::size_t index, const char* value) override;
    logfile::Outcome run(const logfile::Operands& operands) override;

private:
    logfile::BandRules rules_;
    bool summary_ = false; // each pass ends with its counts
    std::optional<std::string> svg_; // where the picture goes: a file, or - for standard output
};

} // namespace bandrule
