// Version 7 to version 8, as LIFT converts a log: every field that both
// versions share through the version map, and LIFT's own rules for the
// rest. Also how a version 7 log is shown as version 8.
#pragma once

#include "bytes.hpp"

namespace lift {

// The text LIFT puts into the version text of every header it makes.
inline constexpr const char* version_mark = "ZQ 8.LIFT";

// Fills a version 8 header, all zero before, from a version 7 header.
void upgrade_header(logfile::Bytes v7, logfile::MutableBytes v8);

// Writes every field of a version 8 record from a version 7 record. Bytes
// behind a text's NUL keep what the record held before.
void upgrade_record(logfile::Bytes v7, logfile::MutableBytes v8);

} // namespace lift
