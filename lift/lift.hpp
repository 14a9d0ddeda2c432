#pragma once

#include <optional>
#include <string>

#include "outcome.hpp"

namespace lift {

// Converts the version 7 log NAME.bin into a version 8 log in place.
logfile::Outcome run(const std::optional<std::string>& argument);

} // namespace lift
