// Where the build put the programs under test.
#pragma once

#include <string>

namespace testing_support {

inline const std::string ownpurge_program = ZQ_OWNPURGE;
inline const std::string bandcut_program = ZQ_BANDCUT;
inline const std::string bandrule_program = ZQ_BANDRULE;
inline const std::string lift_program = ZQ_LIFT;
inline const std::string sink_program = ZQ_SINK;
inline const std::string logdump_program = ZQ_LOGDUMP;

} // namespace testing_support
