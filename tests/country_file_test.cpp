// The country file read, and a call's place by it: exact calls and their
// overrides, the longest prefix, the part of a call that names the place,
// stations at sea, the CQ World Wide country among two; the CQ WPX prefix.
#include <gtest/gtest.h>

#include <string>

#include "country_file.hpp"
#include "country_fixture.hpp"
#include "fs.hpp"

namespace {

using namespace logfile;
using namespace testing_support;

TEST(CountryFile, ThePlaceOfACall)
{
    TempDir dir;
    write_file(dir / "cty.dat", small_country_file);
    CountryFile cty;
    ASSERT_FALSE(cty.read(dir / "cty.dat"));
    EXPECT_EQ(cty.version(), "2025-01-01");
    struct Case {
        std::string call;
        std::string country; // empty: none
        int cq, itu;
        std::string continent;
    };
    const Case cases[] = {
        {"K9ZQ", "United States", 4, 7, "NA"}, // an exact call, its zones its own
        {"k9zq", "United States", 4, 7, "NA"},
        {"W1AW/KH6", "United States", 31, 61, "NA"},
        {"W1ABC", "United States", 5, 8, "NA"},
        {"KH6XX", "Hawaii", 31, 61, "OC"}, // the longest prefix
        {"W1ABC/KH6", "Hawaii", 31, 61, "OC"}, // the shorter part names the place
        {"KH6/W1ABC", "Hawaii", 31, 61, "OC"},
        {"JA1ABC/4", "Japan", 25, 45, "AS"},
        {"W1ABC/4", "United States", 5, 8, "NA"}, // W4ABC
        {"DL1ABC/P", "Fed. Rep. of Germany", 14, 28, "EU"}, // a part that names no place
        {"DL1ABC/QRP", "Fed. Rep. of Germany", 14, 28, "EU"},
        {"DB0XYZ", "Fed. Rep. of Germany", 14, 27, "AF"}, // a prefix's overrides
        {"GM3POI", "Shetland Islands", 14, 27, "EU"}, // listed twice: the * country
        {"GM4ABC", "Scotland", 14, 27, "EU"},
        {"K1ABC/MM", "", 0, 0, "maritime"},
        {"K1ABC/AM", "", 0, 0, "maritime"},
        {"XX9XYZ", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const CallPlace p = cty.locate(c.call);
        if (c.continent == "maritime") {
            EXPECT_EQ(p.kind, CallPlace::Kind::maritime);
        } else if (c.country.empty()) {
            EXPECT_EQ(p.kind, CallPlace::Kind::unknown);
        } else {
            ASSERT_EQ(p.kind, CallPlace::Kind::country);
            EXPECT_EQ(cty.countries()[p.place.country].name, c.country);
            EXPECT_EQ(p.place.cq_zone, c.cq);
            EXPECT_EQ(p.place.itu_zone, c.itu);
            EXPECT_EQ(p.place.continent_name(), c.continent);
        }
    }
}

TEST(CountryFile, TheCqWpxPrefix)
{
    const std::pair<std::string, std::string> cases[] = {
        {"N8BJQ", "N8"},       {"HG19XYZ", "HG19"}, {"9A1A", "9A1"},     {"LY1000A", "LY1000"},
        {"RAEM", "RA0"},       {"N8BJQ/KH9", "KH9"}, {"PA/N8BJQ", "PA0"}, {"W1ABC/4", "W4"},
        {"K1ABC/MM", "K1"},    {"K1ABC/P", "K1"},    {"VE2/UR7QC", "VE2"}, {"dl1abc", "DL1"},
    };
    for (const auto& [call, prefix] : cases) {
        SCOPED_TRACE(call);
        EXPECT_EQ(wpx_prefix(call), prefix);
    }
}

TEST(CountryFile, WhatIsNoCountryFile)
{
    TempDir dir;
    write_file(dir / "empty", "");
    write_file(dir / "text", "Some notes: not: a country file;\n");
    struct Case {
        std::string path;
        std::string why;
    };
    const std::string install = " (install the package hamradio-files, or name a country file with --cty=FILE)";
    const Case cases[] = {
        {dir / "missing", (dir / "missing") + ": No such file or directory" + install},
        {dir / "empty", (dir / "empty") + ": not a country file: no country in it" + install},
        {dir / "text", (dir / "text") + ": not a country file: a record without the eight fields of a country" + install},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CountryFile cty;
        const std::optional<UnreadCountryFile> unread = cty.read(c.path);
        ASSERT_TRUE(unread);
        EXPECT_EQ(unread->why, c.why);
        EXPECT_EQ(unread->absent, c.path == dir / "missing");
    }
}

} // namespace
