#pragma once

#include <optional>
#include <string>

#include "outcome.hpp"

namespace sink {

// Converts the version 8 log NAME.bin into a version 7 log in place.
logfile::Outcome run(const std::optional<std::string>& argument);

} // namespace sink
