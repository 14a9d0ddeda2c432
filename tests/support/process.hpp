// Runs a built program as a user would, and collects what it printed.
#pragma once

#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace testing_support {

struct RunOptions {
    std::string cwd; // empty: the test's own
    std::string input; // standard input
    std::optional<rlim_t> file_size_limit; // RLIMIT_FSIZE, with SIGXFSZ ignored
    bool one_stream = false; // standard error goes where standard output goes (RunResult::out)
    bool unprivileged = false; // when the tests run as root, the program runs as nobody
};

struct RunResult {
    std::string out;
    std::string err;
    int status = -1; // exit status; -1 when killed by a signal
};

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options = {});

} // namespace testing_support
