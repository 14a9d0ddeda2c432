// Where the build put the programs under test.
#pragma once

#include <string>

namespace testing_support {

inline const std::string ownpurge_program = ZQ_OWNPURGE;

} // namespace testing_support
