// How a run ends, and the exit status that says so; a refusal's lines.
#pragma once

#include <string>

namespace logfile {

// A run that a program refuses before it touches anything: its input is not
// what the program takes, or its files are not as the run needs them. An
// expected outcome, not a failure of the system: a value, with the lines the
// user reads (each ending in a line end), said by the program's shell.
struct Refusal {
    std::string lines;
};

// How a run ended; `main` turns it into the exit status.
enum class Outcome { completed, usage_error, failed };

constexpr int exit_status(Outcome outcome)
{
    switch (outcome) {
    case Outcome::completed: return 0;
    case Outcome::usage_error: return 2;
    case Outcome::failed: return 1;
    }
    return 1;
}

} // namespace logfile
