// A Cabrillo 3.0 file, as a station submits it after a contest, read into a
// log. Internal to logload (and its tests).
#pragma once

#include <optional>

#include "builder.hpp"
#include "log_v8.hpp"
#include "problems.hpp"
#include "text_input.hpp"

namespace logload {

struct CabrilloReading {
    // How many fields each exchange of a QSO line has; without it, the
    // fields after the sent call split evenly (and an even count ends in the
    // transmitter's number).
    std::optional<unsigned> sent_fields;
};

void read_cabrillo(logfile::TextInput& in, Problems& problems, LogBuilder& log, logfile::LogHeaderV8& header,
                   const CabrilloReading& options);

} // namespace logload
