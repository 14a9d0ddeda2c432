// The code tables: a code found by the first row it begins, a row's code
// whole, the two network tables.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "code_tables.hpp"
#include "contest_ids.hpp"

namespace {

using namespace logfile;

// A text matches a row when the row's code begins with it, and the lowest such row wins: "COM"
// gives port row 1 though rows up to 4 begin with it too. The empty text begins every code, hence
// row 0. Blanks are part of a code, so "RTTY " is found, while "CW" and four blanks is one
// character longer than its code and is not.
TEST(FindCode, FirstRowThatTheTextBegins)
{
    struct Case {
        const CodeTable& table;
        std::string text;
        std::optional<int> row;
    };
    const Case cases[] = {
        // The empty text: row 0 everywhere.
        {contest_table, "", 0}, {mode_table, "", 0}, {category_table, "", 0},
        {network_table, "", 0}, {radio_table, "", 0}, {port_table, "", 0},
        // Codes without their trailing blanks, and whole.
        {mode_table, "CW", 0}, {mode_table, "SSB", 1}, {mode_table, "RTTY", 2}, {mode_table, "RTTY ", 2},
        {radio_table, "TS440", 1}, {port_table, "COM1", 1}, {port_table, "COM4 ", 4}, {contest_table, "WPX", 2},
        {category_table, "QRP", 5}, {radio_table, "FT1000", 13},
        // Longer than the code: no row.
        {mode_table, "CW    ", std::nullopt}, {radio_table, "FT1000 ", std::nullopt},
        {port_table, "COM1  ", std::nullopt},
        // The earliest of several rows.
        {category_table, "S", 0}, {category_table, "M", 2}, {contest_table, "AR", 3}, {contest_table, "A", 3},
        {contest_table, "C", 0}, {port_table, "COM", 1}, {port_table, "LPT", 5}, {radio_table, "IC7", 5},
        {radio_table, "FT", 11}, {category_table, "Q", 5},
        // Case and blanks count.
        {network_table, "Remote", 3}, {network_table, "Rem", 3}, {network_table, "R", 3},
        {network_table, "Remo", 3}, {network_table, "REMOTE", std::nullopt},
        {network_table, "RE", std::nullopt}, {network_table_down, "REMOTE", 3},
        {contest_table, "cqww", std::nullopt}, {contest_table, " CQWW", std::nullopt},
        {contest_table, "XYZ", std::nullopt},
    };
    for (const Case& c : cases) {
        // The quotes make trailing blanks visible in a failure's message.
        SCOPED_TRACE(std::string(c.table.field) + " \"" + c.text + "\"");
        std::optional<std::uint8_t> found = find_code(c.table, c.text);
        // Widened to int so that a failure shows a number, with no row kept distinct from row 0.
        EXPECT_EQ(found ? std::optional<int>(*found) : std::nullopt, c.row);
    }
}

// The blanks that pad a code are returned with it: "SS" comes back four characters long, "CW"
// five. The two network tables differ in case at row 3.
TEST(CodeAt, WholeCodeWithTrailingBlanks)
{
    EXPECT_EQ(code_at(mode_table, 0), "CW   ");
    EXPECT_EQ(code_at(contest_table, 7), "SS  ");
    EXPECT_EQ(code_at(network_table, 3), "Remote");
    EXPECT_EQ(code_at(network_table_down, 3), "REMOTE");
    EXPECT_EQ(code_at(radio_table, 11), "FT890");
    EXPECT_EQ(code_at(port_table, 6), "LPT2");

    struct Count {
        const CodeTable& table;
        std::size_t rows;
    };
    // The sizes are written out by hand, so a row added to a table or dropped from it fails here
    // until its count is changed too.
    for (const Count& c : {Count{contest_table, 15}, Count{mode_table, 3}, Count{category_table, 11},
                           Count{network_table, 4}, Count{network_table_down, 4}, Count{radio_table, 14},
                           Count{port_table, 7}}) {
        SCOPED_TRACE(c.table.field);
        EXPECT_EQ(c.table.rows.size(), c.rows);
        // Every code finds its own row: no code is hidden behind an earlier one.
        for (std::size_t row = 0; row < c.rows; ++row)
            EXPECT_EQ(find_code(c.table, code_at(c.table, row)), row);
    }
}

// The two directions are not exact inverses. Contest 4 in mode 1 is named ARRL-DX-SSB, but that
// name reads back as contest 3, and ARRL-10 gives its contest without a mode. Contest 15 and mode
// 3 lie one past the last rows of their tables and have no name.
TEST(ContestIds, NamesOfTheRowsAndRowsOfTheNames)
{
    struct Case {
        // The mode is a row of mode_table: 0 for CW, 1 for SSB, 2 for RTTY.
        std::uint8_t contest, mode;
        const char* id; // nullptr: no field
    };
    const Case cases[] = {
        {0, 0, "CQ-WW-CW"},        {0, 2, "CQ-WW-RTTY"},       {1, 2, nullptr},      {2, 1, "CQ-WPX-SSB"},
        {3, 0, "ARRL-DX-CW"},      {4, 1, "ARRL-DX-SSB"},      {4, 2, nullptr},      {5, 2, "ARRL-10"},
        {7, 1, "ARRL-SS-SSB"},     {8, 0, nullptr},            {11, 1, nullptr},     {9, 2, "ARRL-FIELD-DAY"},
        {10, 2, "DARC-WAEDC-RTTY"}, {12, 0, "CA-QSO-PARTY"},   {13, 1, "IARU-HF"},   {14, 1, "ALL-ASIAN-DX-PHONE"},
        {14, 2, nullptr},          {15, 0, nullptr},           {0, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.contest) + "/" + std::to_string(c.mode));
        const std::optional<std::string_view> id = contest_id(c.contest, c.mode);
        // The null pointer is sorted out first because a string_view must not be built from one.
        if (c.id)
            EXPECT_EQ(id, std::optional<std::string_view>(c.id));
        else
            EXPECT_FALSE(id);
    }
    struct Back {
        const char* id;
        // Two kinds of absence: nullopt here means the name is not known at all, while a
        // ContestRows whose mode is nullopt means the name is known but leaves the mode open.
        std::optional<ContestRows> rows;
    };
    const Back back[] = {
        {"CQ-WW-RTTY", ContestRows{0, 2}},  {"ARRL-DX-SSB", ContestRows{3, 1}}, // the first row that has it
        {"IARU-HF", ContestRows{13, std::nullopt}}, {"ARRL-10", ContestRows{5, std::nullopt}},
        {"cq-ww-cw", std::nullopt},         {"", std::nullopt},
    };
    for (const Back& b : back) {
        SCOPED_TRACE(b.id);
        const std::optional<ContestRows> rows = contest_rows(b.id);
        // An ASSERT, because the block below reads b.rows whenever rows has a value; going on
        // after a mismatch would dereference an empty optional.
        ASSERT_EQ(rows.has_value(), b.rows.has_value());
        if (rows) {
            EXPECT_EQ(rows->contest, b.rows->contest);
            EXPECT_EQ(rows->mode, b.rows->mode);
        }
    }
}

} // namespace
