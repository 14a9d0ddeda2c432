// bandcut's tool: its name, options and run. For its main, the tests and
// the fuzz targets.
#pragma once

#include <optional>
#include <string>

#include "screen.hpp"

#include "tool_main.hpp"

namespace bandcut {

extern const logfile::ToolInfo info;

// Splits a log into the six band logs, asking for its name unless it is
// given.
class Bandcut : public logfile::Tool {
public:
    std::optional<std::string> set_option(std::size_t index, const char* value) override;
    logfile::Outcome run(const logfile::Operands& operands) override;
    // On the screen, where it shows the run.
    void report(const std::string& lines, int error) override;

private:
    std::string band_log_dir_; // empty: the current folder
    std::optional<Screen> screen_;
};

} // namespace bandcut
