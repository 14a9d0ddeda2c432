// The rows of the rewrite frame: one per program that rewrites a log.
#pragma once

#include "rewrite_frame.hpp"

namespace logfile {

extern const RewriteVariant lift_variant; // version 7 to version 8
extern const RewriteVariant sink_variant; // version 8 to version 7
extern const RewriteVariant ownpurge_variant; // own-call QSOs dropped

} // namespace logfile
