#include <gtest/gtest.h>

#include <string>

#include "log_error.hpp"
#include "log_names.hpp"
#include "fs.hpp"

namespace {

using namespace logfile;
using testing_support::TempDir;
using testing_support::write_file;

TEST(LogBaseName, CutsTheFilePartOnly)
{
    struct Case {
        std::string argument;
        bool upper;
        std::string expected;
    };
    const Case cases[] = {
        {"mylog", false, "mylog"},
        {"mylog.bin", false, "mylog"},
        {"mylog.xyz", false, "mylog"},
        {"a.b.c", false, "a"},
        {".log", false, ".log"},
        {"..log.bin", false, "..log"},
        {"...", false, "..."},
        {".", false, "."},
        {"dir.x/mylog.bin", false, "dir.x/mylog"},
        {"contests.2024/cqww/mylog", false, "contests.2024/cqww/mylog"},
        {".logs/mylog.bin", false, ".logs/mylog"},
        {"../logs/mylog.bin", false, "../logs/mylog"},
        {"..\\logs\\mylog.bin", false, "..\\logs\\mylog"},
        {"mylog", true, "MYLOG"},
        {"Dir.x/MyLog.bin", true, "Dir.x/MYLOG"},
        {"/logs/k9zq-\xe4.bin", true, "/logs/K9ZQ-\xe4"},
        {"logs/", true, "logs/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(log_base_name(c.argument, c.upper), c.expected);
    }
}

TEST(MatchLetterCase, ExactNameFirstThenTheOneCaseVariant)
{
    TempDir dir;
    write_file(dir / "exact.BIN", "");
    write_file(dir / "exact.bin", "");
    write_file(dir / "mylog.bin", "");
    write_file(dir / "Twin.bin", "");
    write_file(dir / "TWIN.bin", "");

    struct Case {
        std::string formed;
        std::string expected;
    };
    const Case cases[] = {
        {"exact.BIN", "exact.BIN"},
        {"MYLOG.BIN", "mylog.bin"},
        {"MyLog.Bin", "mylog.bin"},
        {"NEWLOG.BIN", "NEWLOG.BIN"},
        {"nodir/MYLOG.BIN", "nodir/MYLOG.BIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formed);
        EXPECT_EQ(match_letter_case(dir / c.formed), dir / c.expected);
    }
    EXPECT_THROW(match_letter_case(dir / "twin.BIN"), LogError);
    EXPECT_EQ(match_letter_case(dir / "TWIN.bin"), dir / "TWIN.bin");
}

TEST(MatchLetterCase, NameWithoutDirectoryLooksInTheCurrentOne)
{
    TempDir dir;
    write_file(dir / "k9zq.bin", "");
    std::string here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::string found = match_letter_case("K9ZQ.BIN");
    std::filesystem::current_path(here);
    EXPECT_EQ(found, "k9zq.bin");
}

} // namespace
