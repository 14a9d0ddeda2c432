// lift's tool: its name and run. For its main, the tests and the fuzz
// targets.
#pragma once

#include "rewrite_frame.hpp"

namespace lift {

extern const logfile::ToolInfo info;

// Converts the version 7 log NAME.bin into a version 8 log in place.
class Lift : public logfile::RewriteTool {
public:
    Lift() : RewriteTool(info) {}
    logfile::Outcome run(const logfile::Operands& operands) override;
};

} // namespace lift
