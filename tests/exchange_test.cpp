// A received exchange's words, the signal report that leads them passed
// over, and an exchange fitted to the room a record has for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange.hpp"

namespace {

using namespace logfile;

constexpr std::uint8_t cw = 1, ssb = 2;

TEST(Exchange, WordsAfterTheReport)
{
    struct Case {
        std::string exchange;
        std::uint8_t mode;
        std::string report;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"599 05", cw, "599", {"05"}},
        {"5NN 14 DL", cw, "5NN", {"14", "DL"}},
        {"  579   04  ", cw, "579", {"04"}},
        {"59 14", ssb, "59", {"14"}},
        {"59 14", cw, "", {"59", "14"}}, // two digits are a report only on phone
        {"59", ssb, "", {"59"}}, // and only before another word
        {"599", cw, "599", {}},
        {"05 MA", cw, "", {"05", "MA"}},
        {"699 05", cw, "", {"699", "05"}},
        {"DARC", cw, "", {"DARC"}},
        // nothing to read: no word, and nothing read beyond the text
        {"", cw, "", {}},
        {"   ", ssb, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.exchange + "'");
        EXPECT_EQ(leading_report(c.exchange, c.mode), c.report);
        std::vector<std::string> words;
        for (std::string_view w : exchange_words(c.exchange, c.mode))
            words.emplace_back(w);
        EXPECT_EQ(words, c.words);
    }
}

TEST(Exchange, FittedToTheRoomOfARecord)
{
    struct Case {
        std::string exchange;
        std::string fitted; // in 8 bytes, before the caller cuts it
    };
    const Case cases[] = {
        {"599 05", "599 05"},
        {"599 05 MA", "05 MA"},
        {"59 1234 AB", "1234 AB"},
        {"ABCDEFGHIJ", "ABCDEFGHIJ"}, // no report to drop: the caller cuts
        {"599       ", "599       "}, // nothing after the report
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exchange);
        EXPECT_EQ(fitted_exchange(c.exchange, 8), c.fitted);
    }
}

} // namespace
