// The common `main` of the programs: --help and --version, the run, and the
// one place where a failure becomes its message and exit status.
#pragma once

#include <optional>
#include <string>

#include "outcome.hpp"

namespace logfile {

struct ToolInfo {
    const char* name; // prefix of error lines
    const char* usage; // printed by --help and -h
    const char* version; // printed by --version
};

using RunFunction = Outcome (*)(const std::optional<std::string>& argument);

// Only the first argument counts; anything but --help, -h and --version is
// the log's name.
int tool_main(int argc, char** argv, const ToolInfo& info, RunFunction run);

} // namespace logfile
