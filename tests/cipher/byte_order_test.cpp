/*
 * Checks the big-endian and little-endian four-byte store helpers against the bytes each order
 * gives for 0x11223344. It also checks that loading those bytes returns the number.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "cipher/byte_order.h"

namespace {

using Four = std::array<unsigned char, 4>;

// The same number in each four-byte order: the bytes as a file holds them.
TEST(ByteOrder, EachFourByteOrderPlacesTheBytesAsItsFormatHasThem)
{
    const uint32_t n = 0x11223344u;
    const struct {
        const char* pszName;
        void (*store)(uint32_t, unsigned char*);
        uint32_t (*load)(const unsigned char*);
        Four bytes;
    } rows[] = {
        {"big-endian", StoreBigEndian, LoadBigEndian, {0x11, 0x22, 0x33, 0x44}},
        {"little-endian", StoreLittleEndian, LoadLittleEndian, {0x44, 0x33, 0x22, 0x11}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszName);
        // Starts zeroed, so a store that wrote fewer than four bytes would fail the comparison.
        Four stored{};
        row.store(n, stored.data());
        EXPECT_EQ(stored, row.bytes);
        EXPECT_EQ(row.load(row.bytes.data()), n);
    }
}

}  // namespace
