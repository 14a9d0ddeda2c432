// Fields at their offsets: numbers little-endian, every layout's table
// covering its block exactly.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "bytes.hpp"
#include "log_v7.hpp"

namespace {

using namespace logfile;

// Version 7 keeps 16-bit `word9` at the odd offset 9 and its records' time
// at 10: the helpers read and write exactly the field's bytes, low byte first.
TEST(Bytes, NumbersAtOddOffsetsAreLittleEndian)
{
    std::array<std::uint8_t, 16> block{};
    block.fill(0xEE);
    store_u16le(block, header_v7::word9, 0x1234);
    store_u32le(block, Field{3, 4}, 0xA1B2C3D4);
    store_u8(block, Field{15, 1}, 0x7F);
    const std::array<std::uint8_t, 16> expected{0xEE, 0xEE, 0xEE, 0xD4, 0xC3, 0xB2, 0xA1, 0xEE,
                                                0xEE, 0x34, 0x12, 0xEE, 0xEE, 0xEE, 0xEE, 0x7F};
    EXPECT_EQ(block, expected);
    EXPECT_EQ(load_u16le(block, header_v7::word9), 0x1234);
    EXPECT_EQ(load_u32le(block, Field{3, 4}), 0xA1B2C3D4u);
    EXPECT_EQ(load_i32le(block, Field{3, 4}), static_cast<std::int32_t>(0xA1B2C3D4u));
    EXPECT_EQ(load_u8(block, Field{15, 1}), 0x7F);

    store_i32le(block, Field{7, 4}, -2);
    EXPECT_EQ(block[7], 0xFE);
    EXPECT_EQ(block[10], 0xFF);
    EXPECT_EQ(load_i32le(block, Field{7, 4}), -2);
}

TEST(Bytes, ElementsOfAnArrayField)
{
    EXPECT_EQ(element(Field{154, 8}, 3, 2).offset, 160u);
    EXPECT_EQ(element(Field{154, 8}, 3, 2).room, 2u);
    EXPECT_EQ(element_count(Field{154, 8}, 2), 4u);
}

} // namespace
