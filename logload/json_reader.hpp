// The document that `logdump --format=json` writes, read back into a log:
// every header field by its name, every QSO field as logdump names it.
// Internal to logload (and its tests).
#pragma once

#include "builder.hpp"
#include "log_v8.hpp"
#include "problems.hpp"
#include "text_input.hpp"

namespace logload {

// Reads the whole document, as a stream: the QSOs go to `log` one by one,
// the header fields into `header`, which starts all zero. True when it
// gives a `qsos` array, empty or not.
bool read_json(logfile::TextInput& in, Problems& problems, LogBuilder& log, logfile::LogHeaderV8& header);

} // namespace logload
