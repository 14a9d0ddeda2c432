// The programs under test, as the build's list gives them: where the build
// put them, and what each calls itself.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

inline const std::string make_sample_log_program = ZQ_MAKE_SAMPLE_LOG;

struct ProgramUnderTest {
    std::string name;
    std::string path;
    std::string version; // its --version line
    std::vector<std::string> operands; // as many as it takes at the most
};

// Every program of the package, in the order of the build's list.
inline const std::vector<ProgramUnderTest>& all_programs()
{
    static const std::vector<ProgramUnderTest> all = {
#include "program_rows.inc"
    };
    return all;
}

// Where the build put the program `name`.
inline const std::string& program_path(std::string_view name)
{
    for (const ProgramUnderTest& p : all_programs()) {
        if (p.name == name)
            return p.path;
    }
    throw std::invalid_argument("no program " + std::string(name));
}

} // namespace testing_support
