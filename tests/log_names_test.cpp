// A log's names from what the user types, and the match of a name
// regardless of letter case in its folder.
#include <gtest/gtest.h>

#include <string>

#include "fs.hpp"
#include "log_error.hpp"
#include "folder.hpp"
#include "log_names.hpp"

namespace {

using namespace logfile;
using testing_support::TempDir;
using testing_support::write_file;

// The ending is cut at the first dot after any leading dots, and only in the part after the last
// slash: "a.b.c" gives "a", "..log.bin" gives "..log", and the dot in "dir.x/" stays.
TEST(LogBaseName, CutsTheFilePartOnly)
{
    struct Case {
        std::string argument;
        // Turns the file part into capitals but not the folders: "Dir.x/MyLog.bin" becomes
        // "Dir.x/MYLOG". Only ASCII letters change; the byte 0xE4 stays as it is.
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
    // These pairs differ only in case, so the test needs a file system that keeps such names
    // apart.
    write_file(dir / "exact.BIN", "");
    write_file(dir / "exact.bin", "");
    write_file(dir / "mylog.bin", "");
    write_file(dir / "Twin.bin", "");
    write_file(dir / "TWIN.bin", "");
    Folder folder;
    // "shown/" is the folder's name for messages only; the files are looked up in the real path.
    ASSERT_EQ(folder.open(dir.path().string(), "shown/"), 0);

    struct Case {
        std::string formed;
        std::string expected;
    };
    // An exact name wins even where a variant exists, as with exact.BIN. A name that no file has
    // in any case comes back as it was formed, ready for a new file.
    const Case cases[] = {
        {"exact.BIN", "exact.BIN"},
        {"MYLOG.BIN", "mylog.bin"},
        {"MyLog.Bin", "mylog.bin"},
        {"NEWLOG.BIN", "NEWLOG.BIN"},
        {"TWIN.bin", "TWIN.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formed);
        EXPECT_EQ(folder.match_letter_case(c.formed), c.expected);
    }
    // The name set here begins the error's text, which is compared below.
    set_program_name("zq");
    try {
        // Neither Twin.bin nor TWIN.bin is exact and nothing decides between them, so the call
        // must throw rather than pick one.
        folder.match_letter_case("twin.BIN");
        ADD_FAILURE() << "two files differ from twin.BIN only in case";
    } catch (const LogError& e) {
        EXPECT_STREQ(e.what(), "zq: cannot choose among several files named shown/twin.BIN in other letter case");
    }
}

TEST(MatchLetterCase, ATypedNameWithoutDirectoryIsInTheCurrentFolder)
{
    TempDir dir;
    write_file(dir / "k9zq.bin", "");
    std::string here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    TypedName typed;
    ASSERT_EQ(open_typed("K9ZQ.BIN", typed), 0);
    // The working directory changes back before the match, so the match succeeds only if
    // typed.folder still refers to the folder that was current when open_typed ran.
    std::filesystem::current_path(here);
    EXPECT_EQ(typed.folder.match_letter_case(typed.file), "k9zq.bin");
    // As no directory was typed, none is put before the name shown.
    EXPECT_EQ(typed.folder.shown("k9zq.bin"), "k9zq.bin");
}

} // namespace
