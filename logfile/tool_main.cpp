#include "tool_main.hpp"

#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "log_error.hpp"
#include "rewrite_frame.hpp"

namespace logfile {

int tool_main(int argc, char** argv, const ToolInfo& info, RunFunction run)
{
    // A progress line every hundred records costs a system call each when
    // standard error is unbuffered; only a terminal needs to see them at once.
    if (!::isatty(STDERR_FILENO))
        std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
    try {
        std::optional<std::string> argument;
        if (argc >= 2)
            argument = argv[1];
        Outcome outcome;
        if (argument == "--help" || argument == "-h") {
            std::fputs(info.usage, stdout);
            outcome = Outcome::completed;
        } else if (argument == "--version") {
            std::fputs(info.version, stdout);
            outcome = Outcome::completed;
        } else {
            outcome = run(argument);
        }
        check_standard_output();
        return exit_status(outcome);
    } catch (const LogError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", info.name, e.what());
        return exit_status(Outcome::failed);
    }
}

} // namespace logfile
