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
    std::optional<rlim_t> file_size_limit; // RLIMIT_FSIZE (the program is to ignore SIGXFSZ itself)
    bool one_stream = false; // standard error goes where standard output goes (RunResult::out)
    bool unprivileged = false; // when the tests run as root, the program runs as nobody
    bool closed_output = false; // the program starts with descriptors 1 and 2 closed
};

struct RunResult {
    std::string out;
    std::string err;
    int status = -1; // exit status; -1 when killed by a signal
    int signal = 0; // the signal that ended it, or 0
};

// Every run ends within 20 seconds: a program that hangs is killed (SIGALRM).
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options = {});

// A program left running, its standard output and error on pipes that
// nobody reads: once a pipe is full, it waits in its next write to it.
class Started {
public:
    Started(const std::string& program, const std::vector<std::string>& args, const std::string& cwd);
    ~Started();
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    // Waits until the program's standard output (1) or error (2) pipe is full.
    bool wait_until_full(int which);
    // Sends the signal (`times` times in a row, as `timeout` may), reads
    // what is left and waits for the end.
    RunResult stop(int signal, int times = 1);
    // Closes the reading end of standard output, as `| head` does at its end.
    void close_output();

private:
    pid_t pid_;
    int out_, err_;
};

} // namespace testing_support
