// The CATEGORY- lines of each category row, and the row that a header's
// lines stand for, as logdump writes them and logload reads them.
#include <gtest/gtest.h>

#include <string>

#include "cabrillo_categories.hpp"

namespace {

using namespace logfile;

// Puts each pair from category_lines on a line of its own, in the order given. Comparing the whole
// text therefore checks the order of the lines and which ones are absent, as well as their values.
std::string lines_of(std::uint8_t row, const LogBands& log)
{
    std::string text;
    for (const auto& [tag, value] : category_lines(row, log))
        text += std::string(tag) + ": " + value + "\n";
    return text;
}

// The reverse of lines_of, without category_lines. A tag that is not in category_tag_names is
// dropped, and a tag without a line keeps its initial value. Each line has to end in a newline,
// the last one too: otherwise find gives npos, end + 1 wraps to 0 and the loop starts over.
CategoryValues values_of(const std::string& lines)
{
    CategoryValues v;
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find('\n', start);
        const std::string line = lines.substr(start, end - start);
        start = end + 1;
        // In "CATEGORY-BAND: 20M" the colon is at 13, so the tag is the first 13 characters and
        // the value starts at 15, past the colon and its blank.
        const std::size_t colon = line.find(": ");
        for (std::size_t t = 0; t < category_tags; ++t) {
            if (line.substr(0, colon) == category_tag_names[t])
                v[t] = line.substr(colon + 2);
        }
    }
    return v;
}

TEST(CabrilloCategories, EachRowWrittenAndReadBack)
{
    struct Case {
        std::uint8_t row;
        LogBands log;
        std::string lines;
    };
    const Case cases[] = {
        {0, {}, "CATEGORY-OPERATOR: SINGLE-OP\nCATEGORY-BAND: ALL\nCATEGORY-TRANSMITTER: ONE\n"},
        {1, {}, "CATEGORY-OPERATOR: SINGLE-OP\nCATEGORY-ASSISTED: ASSISTED\nCATEGORY-BAND: ALL\nCATEGORY-TRANSMITTER: ONE\n"},
        {2, {}, "CATEGORY-OPERATOR: MULTI-OP\nCATEGORY-BAND: ALL\nCATEGORY-TRANSMITTER: ONE\n"},
        {3, {}, "CATEGORY-OPERATOR: MULTI-OP\nCATEGORY-BAND: ALL\nCATEGORY-TRANSMITTER: TWO\n"},
        {4, {}, "CATEGORY-OPERATOR: MULTI-OP\nCATEGORY-BAND: ALL\nCATEGORY-TRANSMITTER: UNLIMITED\n"},
        {5, {}, "CATEGORY-OPERATOR: SINGLE-OP\nCATEGORY-BAND: ALL\nCATEGORY-POWER: QRP\nCATEGORY-TRANSMITTER: ONE\n"},
        {6, {}, "CATEGORY-OPERATOR: SINGLE-OP\nCATEGORY-BAND: ALL\nCATEGORY-POWER: LOW\nCATEGORY-TRANSMITTER: ONE\n"},
        {7, {}, "CATEGORY-OPERATOR: SINGLE-OP\nCATEGORY-BAND: ALL\nCATEGORY-POWER: HIGH\nCATEGORY-TRANSMITTER: ONE\n"},
        // a row that says nothing of the transmitters: TWO for a log of both
        {8, {std::nullopt, true}, "CATEGORY-BAND: ALL\nCATEGORY-STATION: ROVER\nCATEGORY-TRANSMITTER: TWO\n"},
        {9, {}, "CATEGORY-OPERATOR: MULTI-OP\nCATEGORY-BAND: ALL\nCATEGORY-TRANSMITTER: LIMITED\n"},
        {10, {"20", false}, "CATEGORY-OPERATOR: SINGLE-OP\nCATEGORY-BAND: 20M\nCATEGORY-TRANSMITTER: ONE\n"},
    };
    for (const Case& c : cases) {
        // As a std::uint8_t the row would be printed as a character, not as a number.
        SCOPED_TRACE(static_cast<int>(c.row));
        EXPECT_EQ(lines_of(c.row, c.log), c.lines);
        // Reads the expected text, not what lines_of returned, so a failure here is the reading's
        // alone.
        EXPECT_EQ(category_row_of(values_of(c.lines)), c.row);
    }
    // A single-band row whose QSOs are on several bands, or not known: no band.
    EXPECT_EQ(lines_of(10, {}), "CATEGORY-OPERATOR: SINGLE-OP\nCATEGORY-TRANSMITTER: ONE\n");
    // A row beyond the table: only what the log itself tells.
    EXPECT_EQ(lines_of(200, {std::nullopt, true}), "CATEGORY-TRANSMITTER: TWO\n");
    // With no band known and no second transmitter there is no line at all, rather than a tag with
    // an empty value.
    EXPECT_EQ(lines_of(200, {}), "");
}

// A header need not have every line of its row: SINGLE-OP alone gives row 0. It must still settle
// on one, and MULTI-OP alone does not, since rows 2, 3, 4 and 9 differ in their transmitter line.
TEST(CabrilloCategories, TheRowOfHeadersOfOtherLoggers)
{
    struct Case {
        const char* what;
        std::string lines;
        std::optional<std::uint8_t> row;
    };
    const Case cases[] = {
        {"a multi-two station's, with lines no row decides by", "CATEGORY-OPERATOR: MULTI-OP\nCATEGORY-ASSISTED: ASSISTED\n"
         "CATEGORY-BAND: ALL\nCATEGORY-POWER: HIGH\nCATEGORY-STATION: FIXED\nCATEGORY-TRANSMITTER: TWO\n", 3},
        {"a single operator without a transmitter line", "CATEGORY-OPERATOR: SINGLE-OP\n", 0},
        {"assisted and high power: the first of the rows of as many lines", "CATEGORY-OPERATOR: SINGLE-OP\n"
         "CATEGORY-ASSISTED: ASSISTED\nCATEGORY-POWER: HIGH\n", 1},
        {"one band", "CATEGORY-OPERATOR: SINGLE-OP\nCATEGORY-BAND: 15M\nCATEGORY-POWER: LOW\n", 6},
        {"no category lines", "", std::nullopt},
        {"multi-op of no transmitter count", "CATEGORY-OPERATOR: MULTI-OP\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as optionals, so row 0 and no row stay apart.
        EXPECT_EQ(category_row_of(values_of(c.lines)), c.row);
    }
}

} // namespace
