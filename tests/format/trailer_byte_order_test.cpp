/*
 * Checks the two byte orders the trailer uses for lengths: the small trailer's 32-bit length,
 * which puts its top byte last, and a plain little-endian 64-bit value. Each test stores a known
 * value, compares the bytes, and then loads them back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "format/trailer_byte_order.h"

namespace {

// The small trailer's length: bits 16-23, 8-15, 0-7, then 24-31.
TEST(TrailerByteOrder, SmallTrailerLengthPutsTheTopByteLast)
{
    const std::array<unsigned char, 4> expected = {0x22, 0x33, 0x44, 0x11};
    std::array<unsigned char, 4> stored{};
    StoreSmallTrailerLength(0x11223344u, stored.data());
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(LoadSmallTrailerLength(expected.data()), 0x11223344u);
}

TEST(TrailerByteOrder, LittleEndian64KeepsAllEightBytes)
{
    // The top byte 0xF1 has its high bit set, so this shows that a 64-bit value survives the round
    // trip with its highest bit intact.
    const std::array<unsigned char, 8> expected = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0xF1};
    std::array<unsigned char, 8> stored{};
    StoreLittleEndian64(0xF122334455667788ull, stored.data());
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(LoadLittleEndian64(expected.data()), 0xF122334455667788ull);
}

}  // namespace
