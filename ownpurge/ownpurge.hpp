// ownpurge's tool: its name and run. For its main, the tests and the fuzz
// targets.
#pragma once

#include "tool_main.hpp"

namespace ownpurge {

extern const logfile::ToolInfo info;

// Drops from the log every QSO whose call is the station's own call.
class Ownpurge : public logfile::Tool {
public:
    logfile::Outcome run(const logfile::Operands& operands) override;
};

} // namespace ownpurge
