// The shell completion, driven as bash drives it: COMP_WORDS and
// COMP_CWORD set by hand, the function called, COMPREPLY read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fs.hpp"
#include "process.hpp"
#include "programs.hpp"

namespace {

using namespace testing_support;

const std::string script = ZQ_COMPLETION;

std::string shell_quoted(const std::string& word)
{
    std::string q = "'";
    for (char c : word)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// What the completion offers for `words`, the last one being completed;
// sorted, one per line.
std::string offered(const TempDir& dir, const std::vector<std::string>& words)
{
    std::string array;
    for (const std::string& w : words)
        array += " " + shell_quoted(w);
    // The programs as a user has them, on the PATH: the completion asks
    // each for its --help.
    std::string path;
    for (const ProgramUnderTest& p : all_programs())
        path += std::filesystem::path(p.path).parent_path().string() + ":";
    const std::string command = "PATH=" + shell_quoted(path) + "\"$PATH\" && source " + shell_quoted(script) + " && COMP_WORDS=(" + array +
        ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
        " && _zqlog_tools && printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort";
    const RunResult r = run_program("/bin/bash", {"--norc", "--noprofile", "-c", command}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out == "\n" ? "" : r.out;
}

TEST(Completion, OptionsValuesAndLogNames)
{
    TempDir dir;
    for (const char* name : {"K9ZQ.BIN", "w3lpl.bin", "Mixed.Bin", "K9ZQ.OLD", "notes.txt", "a log.bin"})
        write_file(dir / name, "");
    std::filesystem::create_directory(dir / "contest.2024");
    write_file(dir / "contest.2024/N9NB.BIN", "");
    struct Case {
        std::vector<std::string> words;
        std::string offered;
    };
    const std::string logs = "K9ZQ.BIN\nMixed.Bin\na log.bin\ncontest.2024\nw3lpl.bin\n";
    const Case cases[] = {
        {{"ownpurge", ""}, logs},
        {{"ownpurge", "--dry-run", "K"}, "K9ZQ.BIN\n"},
        {{"bandrule", "contest.2024/"}, "contest.2024/N9NB.BIN\n"},
        {{"ownpurge", "--b"}, "--backup\n--backup=\n"},
        {{"ownpurge", "--d"}, "--dry-run\n"},
        {{"bandrule", "--per"}, "--per-hour=\n--period-start=\n"},
        // bash splits at "=": the "=" as the word, then the value's start
        {{"logdump", "--format", "="}, "adif\ncabrillo\ncsv\njson\ntext\n"},
        {{"logdump", "--format", "=", "c"}, "cabrillo\ncsv\n"},
        {{"logdump", "--format=j"}, "--format=json\n"},
        {{"logdump", "-f", "a"}, "adif\n"},
        {{"logdump", "--as", "=", ""}, "7\n8\n"},
        {{"logdump", "--transmitter-id", "=", "a"}, "always\nauto\n"},
        {{"bandrule", "--period-start", "=", ""}, "classic\nfirst-qso\n"},
        {{"lift", "--backup", "=", "n"}, "numbered\n"},
        {{"logload", "--from", "=", ""}, "adif\ncabrillo\njson\n"},
        {{"logscore", "--format", "=", ""}, "json\ntext\n"},
        {{"logscore", "--list=u"}, "--list=unknown\n"},
        {{"logdump", "--serials", "=", "b"}, "band\n"},
        // a value that may be left out takes only "=value": then an operand
        {{"sink", "--backup", "K"}, "K9ZQ.BIN\n"},
        {{"bandcut", "--dir", "=", "c"}, "contest.2024\n"},
        // logload: the text to load first (any file), then the log
        {{"logload", "n"}, "notes.txt\n"},
        {{"logload", "--from", "json", "notes.txt", "K"}, "K9ZQ.BIN\n"},
        {{"logload", "--from", "=", "adif", "notes.txt", "w"}, "w3lpl.bin\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& w : c.words)
            line += w + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(offered(dir, c.words), c.offered);
    }
}

// The completion's options are those of each program's --help.
TEST(Completion, KnowsEachProgramsOptions)
{
    const std::regex option("^(?:  -[a-zA-Z], |      )(--[a-z-]+)(\\[?=)?");
    for (const ProgramUnderTest& p : all_programs()) {
        SCOPED_TRACE(p.name);
        std::set<std::string> from_help;
        std::istringstream help(run_program(p.path, {"--help"}).out);
        for (std::string l; std::getline(help, l);) {
            std::smatch m;
            if (!std::regex_search(l, m, option))
                continue;
            const std::string name = m[1];
            if (m[2] == "[=")
                from_help.insert(name);
            from_help.insert(m[2].matched ? name + "=" : name);
        }
        TempDir dir;
        std::set<std::string> completed;
        std::istringstream words(offered(dir, {p.name, "-"}));
        for (std::string w; std::getline(words, w);)
            completed.insert(w);
        EXPECT_EQ(completed, from_help);
    }
}

} // namespace
