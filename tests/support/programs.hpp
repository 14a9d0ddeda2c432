// Where the build put the programs under test.
#pragma once

#include <string>

namespace testing_support {

inline const std::string ownpurge_program = ZQ_OWNPURGE;
inline const std::string bandrule_program = ZQ_BANDRULE;

} // namespace testing_support
