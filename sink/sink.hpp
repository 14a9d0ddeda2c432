// sink's tool: its name and run. For its main, the tests and the fuzz
// targets.
#pragma once

#include "rewrite_frame.hpp"

namespace sink {

extern const logfile::ToolInfo info;

// Converts the version 8 log NAME.bin into a version 7 log in place.
class Sink : public logfile::RewriteTool {
public:
    Sink() : RewriteTool(info) {}
    logfile::Outcome run(const logfile::Operands& operands) override;
};

} // namespace sink
