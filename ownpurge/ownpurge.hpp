// ownpurge's tool: its name and run. For its main, the tests and the fuzz
// targets.
#pragma once

#include "rewrite_frame.hpp"

namespace ownpurge {

extern const logfile::ToolInfo info;

// Drops from the log every QSO whose call is the station's own call.
class Ownpurge : public logfile::RewriteTool {
public:
    Ownpurge() : RewriteTool(info) {}
    std::optional<std::string> set_option(std::size_t index, const char* value) override;
    logfile::Outcome run(const logfile::Operands& operands) override;
};

} // namespace ownpurge
