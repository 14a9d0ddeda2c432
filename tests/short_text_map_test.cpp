// The flat table of calls and prefixes: every text added is found again with
// its value, through the table's growth; texts it does not hold are not.
#include <gtest/gtest.h>

#include <string>

#include "short_text_map.hpp"

namespace {

using logfile::ShortTextMap;

TEST(ShortTextMap, FindsWhatWasAddedAndNothingElse)
{
    ShortTextMap<int> map;
    EXPECT_EQ(map.find("W1AW"), nullptr); // empty
    // Enough texts to grow it a few times; texts that differ in the last of
    // 16 bytes, or by a byte at the end.
    const auto text = [](int i) { return "K" + std::to_string(i) + std::string(i % 3 == 0 ? "/QRP" : ""); };
    for (int i = 0; i < 5000; ++i) {
        auto [value, added] = map.find_or_add(text(i));
        EXPECT_TRUE(added) << text(i);
        value = i;
    }
    map.find_or_add("ABCDEFGHIJKLMNOP").first = -1;
    map.find_or_add("ABCDEFGHIJKLMNOQ").first = -2;
    for (int i = 0; i < 5000; ++i) {
        const int* value = map.find(text(i));
        ASSERT_NE(value, nullptr) << text(i);
        EXPECT_EQ(*value, i);
        EXPECT_FALSE(map.find_or_add(text(i)).second);
        EXPECT_EQ(map.find(text(i) + "X"), nullptr);
    }
    EXPECT_EQ(*map.find("ABCDEFGHIJKLMNOP"), -1);
    EXPECT_EQ(*map.find("ABCDEFGHIJKLMNOQ"), -2);
    EXPECT_EQ(map.find("ABCDEFGHIJKLMNO"), nullptr);
    // What cannot be held is not found: too long, empty, a NUL in it.
    EXPECT_EQ(map.find("ABCDEFGHIJKLMNOPQ"), nullptr);
    EXPECT_EQ(map.find(""), nullptr);
    EXPECT_EQ(map.find(std::string("K1\0", 3)), nullptr);
    EXPECT_FALSE(ShortTextMap<int>::fits("ABCDEFGHIJKLMNOPQ"));
    EXPECT_FALSE(ShortTextMap<int>::fits(""));
}

} // namespace
