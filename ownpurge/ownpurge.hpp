#pragma once

#include <optional>
#include <string>

#include "outcome.hpp"

namespace ownpurge {

// Drops from the log every QSO whose call is the station's own call.
logfile::Outcome run(const std::optional<std::string>& argument);

} // namespace ownpurge
