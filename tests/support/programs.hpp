// The programs under test: where the build put them, and what each calls
// itself.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

inline const std::string ownpurge_program = ZQ_OWNPURGE;
inline const std::string bandcut_program = ZQ_BANDCUT;
inline const std::string bandrule_program = ZQ_BANDRULE;
inline const std::string lift_program = ZQ_LIFT;
inline const std::string sink_program = ZQ_SINK;
inline const std::string logdump_program = ZQ_LOGDUMP;

struct ProgramUnderTest {
    std::string name;
    std::string path;
    std::string version; // its --version line
};

inline const std::vector<ProgramUnderTest>& all_programs()
{
    static const std::vector<ProgramUnderTest> all = {
        {"ownpurge", ownpurge_program, "OWNPURGE Version 1.0\n"},
        {"bandrule", bandrule_program, "BANDRULE Version 1.0\n"},
        {"lift", lift_program, "LIFT Version 1.0\n"},
        {"sink", sink_program, "SINK Version 1.01\n"},
        {"bandcut", bandcut_program, "BANDCUT Version 1.0\n"},
        {"logdump", logdump_program, "LOGDUMP Version 1.0\n"},
    };
    return all;
}

} // namespace testing_support
