// The table-driven generator against the engine's bit loop, which stays the reference.

#include <gtest/gtest.h>

#include <random>

#include "cipher/lfsr_byte_stepper.h"
#include "cipher/lfsr_cipher.h"
#include "testkit/vector_file.h"
#include "tests/cipher/cipher_test_seam.h"

namespace {

// Both engines start from the same registers and data. XorKeystream is the reference.
// LfsrXorKeystream must match its bytes and also leave the same registers, so later calls on
// either engine stay in step.
TEST(LfsrByteStepper, MatchesTheBitLoopFromAnyRegisters)
{
    // The seed is fixed, so a reported case number replays with the same registers, length and
    // data.
    std::mt19937 rng(11);
    for (int nCase = 0; nCase < 200; ++nCase) {
        CLfsrCipher reference;
        CLfsrCipher fast;
        // All-ones and single-bit registers reach the masks' edges; the rest are random.
        const uint32_t anEdge[] = {0xFFFFFFFFu, 0x80000000u, 0x00000001u, 0xC0000001u};
        // The first four cases rotate through anEdge: case 0 gets {0xFFFFFFFF, 0x80000000,
        // 0x00000001} and case 1 gets {0x80000000, 0x00000001, 0xC0000001}. Later cases draw all
        // three registers at random.
        const auto Pick = [&](int k) { return nCase < 4 ? anEdge[(nCase + k) % 4] : static_cast<uint32_t>(rng()); };
        const std::array<uint32_t, 3> anStart = {Pick(0), Pick(1), Pick(2)};
        CipherTestSeam::SetRegisters(reference, anStart);
        CipherTestSeam::SetRegisters(fast, anStart);
        // Cases 0, 3, 6 and so on use length 0, so both engines must leave the registers alike
        // when there is nothing to do. The others run 1 to 300 bytes.
        const int32_t nLength = nCase % 3 == 0 ? 0 : 1 + static_cast<int32_t>(rng() % 300);
        Bytes expected(static_cast<size_t>(nLength));
        for (auto& b : expected)
            b = static_cast<unsigned char>(rng());
        Bytes actual = expected;
        reference.XorKeystream(expected.data(), nLength);
        LfsrXorKeystream(fast, actual.data(), nLength);
        ASSERT_EQ(actual, expected) << "case " << nCase;
        // The registers are compared as well, because matching output with diverging state would
        // only show up in a later call.
        EXPECT_EQ(CipherTestSeam::Registers(fast), CipherTestSeam::Registers(reference));
    }
}

// Process sets the key and then XORs in one call. SetKey followed by LfsrXorKeystream must give
// the same 32767 bytes for each password and type, including "" and bytes of 0x80 or more.
TEST(LfsrByteStepper, MatchesProcessAfterTheKeySetUp)
{
    for (const char* pszPassword : {"", "a", "correct horse battery staple", "\xFF\x80\x7F"}) {
        for (const int32_t nType : {0, 1, 7, 14}) {
            Bytes expected(32767, 0x5C);
            Bytes actual = expected;
            CLfsrCipher reference;
            reference.Process(pszPassword, expected.data(), 32767, nType);
            CLfsrCipher fast;
            fast.SetKey(pszPassword, nType);
            LfsrXorKeystream(fast, actual.data(), 32767);
            ASSERT_EQ(actual, expected) << "password \"" << pszPassword << "\", type " << nType;
        }
    }
}

}  // namespace
