// lift's tool: its name and run. For its main, the tests and the fuzz
// targets.
#pragma once

#include "tool_main.hpp"

namespace lift {

extern const logfile::ToolInfo info;

// Converts the version 7 log NAME.bin into a version 8 log in place.
class Lift : public logfile::Tool {
public:
    logfile::Outcome run(const logfile::Operands& operands) override;
};

} // namespace lift
