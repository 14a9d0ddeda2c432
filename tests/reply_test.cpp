// bandcut's reply to its prompt, parsed as the one item it takes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "log_names.hpp"
#include "reply.hpp"

namespace {

using bandcut::parse_reply;

// A refused reply (nullopt) is kept apart from an empty item: "a,b" gives no item at all, while
// three blanks give an empty string. Inside quotes, blanks and commas belong to the item; after
// the closing quote only blanks may follow, so a tab there refuses the reply.
TEST(ParseReply, OneItemOrRefused)
{
    struct Case {
        std::string line;
        std::optional<std::string> item;
    };
    const Case cases[] = {
        {"mylog", "mylog"},
        {"  mylog  ", "mylog"},
        {"\t\n mylog", "mylog"},
        {"my log", "my log"},
        {"mylog\t", "mylog\t"}, // only blanks are trailing
        {"\"my,log\"", "my,log"},
        {"  \"  mylog \"  ", "  mylog "},
        {"\"unclosed quote, runs on", "unclosed quote, runs on"},
        {"", ""},
        {"   ", ""},
        {"\"\"", ""},
        {"a,b", std::nullopt},
        {"mylog,", std::nullopt},
        {",mylog", std::nullopt},
        {"mylog , ", std::nullopt},
        {"\"mylog\"x", std::nullopt},
        {"\"mylog\" ,", std::nullopt},
        {"\"mylog\"\t", std::nullopt},
    };
    for (const Case& c : cases) {
        // The brackets show the blanks at either end of the line when a row fails.
        SCOPED_TRACE("[" + c.line + "]");
        EXPECT_EQ(parse_reply(c.line), c.item);
    }
}

// The folders before the last slash keep their case. ".BIN" is added unless the upper-cased file
// part already holds it: "a.b" becomes "A.B.BIN", but "MyLog.Bin.x" gets no second one.
TEST(LogFileName, UpperCaseFilePartAndBinUnlessThere)
{
    struct Case {
        std::string item;
        std::string name;
    };
    const Case cases[] = {
        {"mylog", "MYLOG.BIN"},
        {"mylog.bin", "MYLOG.BIN"},
        {"MYLOG.BIN", "MYLOG.BIN"},
        {"MyLog.Bin.x", "MYLOG.BIN.X"},
        {"a.b", "A.B.BIN"},
        {"dir.x/mylog", "dir.x/MYLOG.BIN"},
        {"Logs/k9zq.bin", "Logs/K9ZQ.BIN"},
        {"", ".BIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(logfile::typed_log_name(c.item), c.name);
    }
}

} // namespace
