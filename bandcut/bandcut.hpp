#pragma once

#include <optional>
#include <string>

#include "outcome.hpp"

namespace bandcut {

// Asks for a log's name and splits the log into the six band logs of the
// current directory. Takes no argument.
logfile::Outcome run(const std::optional<std::string>& argument);

} // namespace bandcut
