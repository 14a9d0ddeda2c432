// The manual pages as man shows them: no warning from groff or man, the
// project and version in the footer, and each other program once under
// SEE ALSO.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs.hpp"
#include "process.hpp"
#include "programs.hpp"

namespace {

using namespace testing_support;

const std::string man_dir = ZQ_MAN_DIR;

TEST(Manual, EveryPageRendersCleanly)
{
    for (const ProgramUnderTest& p : all_programs()) {
        SCOPED_TRACE(p.name);
        const std::string page = man_dir + "/" + p.name + ".1";
        // The shell sees the page's path as $0, so it needs no quoting inside the script. The -z
        // option drops the formatted text, which leaves the warnings that -ww turns on as the only
        // thing to capture.
        const RunResult groff = run_program("/bin/sh", {"-c", "groff -ww -z -mandoc \"$0\" 2>&1", page});
        EXPECT_EQ(groff.status, 0);
        EXPECT_EQ(groff.out, "");
        // The order of the redirections matters: standard error is first joined to the captured
        // output, then the page itself goes to /dev/null. The other way round, the warnings would
        // be thrown away too.
        const RunResult man = run_program("/bin/sh", {"-c", "MANWIDTH=80 man --warnings -l \"$0\" 2>&1 >/dev/null", page});
        EXPECT_EQ(man.status, 0);
        EXPECT_EQ(man.out, "");

        const std::string source = read_file(page);
        EXPECT_NE(source.find("\n.Os zqlog-tools " ZQ_VERSION "\n"), std::string::npos);
        const std::size_t see_also = source.find("\n.Sh SEE ALSO\n");
        ASSERT_NE(see_also, std::string::npos);
        // The search starts one byte on, or it would find this section's own heading. If no
        // section follows, the length is far too large and substr stops at the end of the text.
        const std::string listed = source.substr(see_also, source.find("\n.Sh ", see_also + 1) - see_also);
        for (const ProgramUnderTest& other : all_programs()) {
            std::size_t count = 0;
            for (std::size_t at = listed.find(".Xr " + other.name + " 1"); at != std::string::npos;
                 at = listed.find(".Xr " + other.name + " 1", at + 1))
                ++count;
            EXPECT_EQ(count, other.name == p.name ? 0u : 1u) << other.name;
        }
    }
}

} // namespace
