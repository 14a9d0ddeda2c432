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
inline const std::string logload_program = ZQ_LOGLOAD;
inline const std::string make_sample_log_program = ZQ_MAKE_SAMPLE_LOG;

struct ProgramUnderTest {
    std::string name;
    std::string path;
    std::string version; // its --version line
    std::vector<std::string> operands; // as many as it takes at the most
};

inline const std::vector<ProgramUnderTest>& all_programs()
{
    static const std::vector<ProgramUnderTest> all = {
        {"ownpurge", ownpurge_program, "OWNPURGE Version 1.0\n", {"log"}},
        {"bandrule", bandrule_program, "BANDRULE Version 1.0\n", {"log"}},
        {"lift", lift_program, "LIFT Version 1.0\n", {"log"}},
        {"sink", sink_program, "SINK Version 1.01\n", {"log"}},
        {"bandcut", bandcut_program, "BANDCUT Version 1.0\n", {"log"}},
        {"logdump", logdump_program, "LOGDUMP Version 1.0\n", {"log"}},
        {"logload", logload_program, "LOGLOAD Version 1.0\n", {"in", "log"}},
    };
    return all;
}

} // namespace testing_support
