// How a run ends, and the exit status that says so.
#pragma once

namespace logfile {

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
