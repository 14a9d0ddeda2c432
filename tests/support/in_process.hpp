// A program's shell run inside this process, as the fault tests and fuzz
// targets need it: in a folder, its standard streams on files.
#pragma once

#include <string>
#include <vector>

#include "tool_main.hpp"

namespace testing_support {

struct InProcess {
    int status;
    std::string out, err;
};

// `input`: a file in `dir` on standard input (empty: /dev/null).
InProcess run_in(const std::string& dir, logfile::Tool& tool, const logfile::ToolInfo& info,
                 std::vector<std::string> args, const std::string& input = "");

} // namespace testing_support
