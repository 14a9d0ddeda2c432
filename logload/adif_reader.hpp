// An ADI file of any logger read into a log: the fields that the log has
// room for, the rest passed over. Internal to logload (and its tests).
#pragma once

#include <string>

#include "builder.hpp"
#include "log_v8.hpp"
#include "problems.hpp"
#include "text_input.hpp"

namespace logload {

struct AdifOptions {
    // The field that tells the stations apart: 0 the run station, 1 the other.
    std::string station_field = "APP_ZQLOG_STATION";
    // A QSO on a band or in a mode that the log has not (12m, FT8) is left
    // out and counted, not a problem.
    bool skip_others = false;
};

void read_adif(logfile::TextInput& in, Problems& problems, LogBuilder& log, logfile::LogHeaderV8& header,
               const AdifOptions& options);

} // namespace logload
