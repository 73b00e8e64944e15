/*
 * Checks RotateBufferLeft and RotateBufferRight, which rotate a buffer in place by one bit as a
 * single big-endian number. Fixed examples pin the carries between bytes and around the ends.
 * Round trips show the two rotations undo each other and that 8 × length turns restore the buffer.
 * RotatedBitByBit is a slow model that every length from 1 to 41 bytes is checked against. Lengths
 * of zero or less must touch nothing.
 */
#include <gtest/gtest.h>

#include <random>

#include "cipher/rotate.h"
#include "testkit/vector_file.h"

namespace {

struct RotationCase {
    const char* pszIn;
    const char* pszLeft;
    const char* pszRight;
};

class RotateBuffer : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotateBuffer, RotatesTheBigEndianNumberByOneBit)
{
    const RotationCase& c = GetParam();
    Bytes left = HexToBytes(c.pszIn);
    Bytes right = left;
    RotateBufferLeft(left.data(), static_cast<int32_t>(left.size()));
    RotateBufferRight(right.data(), static_cast<int32_t>(right.size()));
    EXPECT_EQ(BytesToHex(left), c.pszLeft);
    EXPECT_EQ(BytesToHex(right), c.pszRight);
}

// In "8001" to the left, the top bit of 0x80 wraps to the bottom, giving 0003. To the right, the
// low bit of 0x01 wraps to the top, giving C000.
INSTANTIATE_TEST_SUITE_P(Examples, RotateBuffer,
                         ::testing::Values(RotationCase{"8001", "0003", "C000"},  // carries across the ends
                                           RotationCase{"81", "03", "C0"},        // one byte is an 8-bit value
                                           RotationCase{"123456", "2468AC", "091A2B"},
                                           RotationCase{"000000", "000000", "000000"},
                                           RotationCase{"FFFF", "FFFF", "FFFF"}));

TEST(RotateBufferRoundTrip, OppositeRotationsAndFullTurnsRestoreTheBuffer)
{
    std::mt19937 rng(17);
    for (int32_t nLength : {1, 2, 3, 8, 16, 255, 256}) {
        SCOPED_TRACE("length " + std::to_string(nLength));
        Bytes original(static_cast<size_t>(nLength));
        for (auto& b : original)
            b = static_cast<unsigned char>(rng());

        Bytes buffer = original;
        RotateBufferLeft(buffer.data(), nLength);
        RotateBufferRight(buffer.data(), nLength);
        EXPECT_EQ(buffer, original);
        RotateBufferRight(buffer.data(), nLength);
        RotateBufferLeft(buffer.data(), nLength);
        EXPECT_EQ(buffer, original);

        // 8 × nLength single-bit turns move every bit once round the whole number, for example 16
        // turns for two bytes.
        for (int32_t i = 0; i < 8 * nLength; ++i)
            RotateBufferLeft(buffer.data(), nLength);
        EXPECT_EQ(buffer, original);
        for (int32_t i = 0; i < 8 * nLength; ++i)
            RotateBufferRight(buffer.data(), nLength);
        EXPECT_EQ(buffer, original);
    }
}

// The number's bits one by one, byte 0's top bit first: what a rotation means.
Bytes RotatedBitByBit(const Bytes& in, bool bLeft)
{
    // Bit n counts from byte 0's top bit, so bit 8 is byte 1's top bit.
    const size_t nBits = in.size() * 8;
    const auto bit = [&](size_t n) { return (in[n / 8] >> (7 - n % 8)) & 1; };
    Bytes out(in.size(), 0);
    for (size_t n = 0; n < nBits; ++n) {
        // Left takes each bit from the next position and right from the previous one, with
        // wrap-around. A left rotation's last bit comes from bit 0, and a right rotation's bit 0
        // comes from the last bit.
        const size_t nFrom = bLeft ? (n + 1) % nBits : (n + nBits - 1) % nBits;
        out[n / 8] = static_cast<unsigned char>(out[n / 8] | (bit(nFrom) << (7 - n % 8)));
    }
    return out;
}

TEST(RotateBufferWords, EveryLengthMatchesTheRotationBitByBit)
{
    // Whole words, words and a tail, and tails alone: the carries between them.
    std::mt19937 rng(29);
    for (int32_t nLength = 1; nLength <= 41; ++nLength) {
        for (int nRound = 0; nRound < 4; ++nRound) {
            Bytes original(static_cast<size_t>(nLength));
            for (auto& b : original)
                b = static_cast<unsigned char>(rng());
            // Rounds 0 and 1 still draw random bytes before overwriting them, so the random
            // sequence of later rounds does not depend on these fills.
            if (nRound == 0)
                original.assign(original.size(), 0x80);  // a carry out of every byte
            if (nRound == 1)
                original.assign(original.size(), 0x01);
            SCOPED_TRACE("length " + std::to_string(nLength) + " " + BytesToHex(original));
            Bytes left = original;
            Bytes right = original;
            RotateBufferLeft(left.data(), nLength);
            RotateBufferRight(right.data(), nLength);
            EXPECT_EQ(BytesToHex(left), BytesToHex(RotatedBitByBit(original, true)));
            EXPECT_EQ(BytesToHex(right), BytesToHex(RotatedBitByBit(original, false)));
        }
    }
}

TEST(RotateBufferLength, ZeroOrLessTouchesNothing)
{
    // A null buffer proves no byte is read.
    RotateBufferLeft(nullptr, 0);
    RotateBufferRight(nullptr, 0);
    RotateBufferLeft(nullptr, -1);
    // Negative lengths down to INT32_MIN must also return without reading the buffer.
    RotateBufferRight(nullptr, INT32_MIN);

    unsigned char abBuffer[2] = {0x80, 0x01};
    // A negative length on a real buffer must leave both bytes as they were.
    RotateBufferLeft(abBuffer, -2);
    RotateBufferRight(abBuffer, 0);
    EXPECT_EQ(abBuffer[0], 0x80);
    EXPECT_EQ(abBuffer[1], 0x01);
}

}  // namespace
