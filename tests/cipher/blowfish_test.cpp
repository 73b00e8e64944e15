/*
 * Tests CBlowfish's key set-up and buffer operations: how the type rotates the key before set-up,
 * the cut to 56 bytes, the default key, where the CBC and CFB chains start, length checks, unknown
 * modes and round trips. Most key tests compare the first ECB block of two engines through
 * FirstBlock rather than fixed ciphertext. Equal blocks are taken to mean equal set-ups, so each
 * test checks one set-up rule against another.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "cipher/blowfish/blowfish.h"
#include "cipher/byte_order.h"
#include "cipher/rotate.h"
#include "testkit/vector_file.h"
#include "tests/support/test_bytes.h"

namespace {

const Bytes kKey = HexToBytes("0123456789ABCDEFF0E1D2C3B4A59687");
// The chaining block as left and right 32-bit halves.
const uint32_t kIV[2] = {0xFEDCBA98, 0x76543210};

Bytes EncryptWith(const CBlowfish& bf, const Bytes& in, BlowfishMode mode)
{
    Bytes out(in.size());
    bf.Encrypt(in.data(), out.data(), static_cast<uint32_t>(in.size()), mode);
    return out;
}

// One block enciphered by a key set-up with the given key and type.
Bytes FirstBlock(const unsigned char* pKey, uint32_t nKeyLength, int32_t nType)
{
    const CBlowfish bf(pKey, nKeyLength, nType, nullptr);
    // A fixed 0x5A plaintext, so that two engines with the same set-up give the same block.
    return EncryptWith(bf, Bytes(8, 0x5A), BlowfishMode::Ecb);
}

struct RotationCase {
    int32_t nType;
    int nRotations;
    bool bLeft;
};

class BlowfishKeyRotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(BlowfishKeyRotation, EqualsTheUnrotatedSetUpOfTheRotatedKey)
{
    const RotationCase& c = GetParam();
    // 13 bytes, so that no rotation count in the table is a whole turn of the key.
    const Bytes key = HexToBytes("0123456789ABCDEFF0E1D2C3B4");
    Bytes rotated = key;
    for (int i = 0; i < c.nRotations; ++i) {
        if (c.bLeft)
            RotateBufferLeft(rotated.data(), static_cast<int32_t>(rotated.size()));
        else
            RotateBufferRight(rotated.data(), static_cast<int32_t>(rotated.size()));
    }
    // Type 0 sets up the key as given, so it serves as the unrotated reference.
    EXPECT_EQ(FirstBlock(key.data(), 13, c.nType), FirstBlock(rotated.data(), 13, 0));
}

INSTANTIATE_TEST_SUITE_P(Types, BlowfishKeyRotation,
                         ::testing::Values(RotationCase{256, 0, false},  // only the low 8 bits count ...
                                           RotationCase{1, 1, true}, RotationCase{257, 1, true},  // ... for the amount
                                           RotationCase{2, 1, false}, RotationCase{7, 4, true},
                                           RotationCase{14, 7, false}, RotationCase{4095, 128, true},
                                           RotationCase{-1, 128, true},  // reduced to 4095
                                           RotationCase{0x1003, 2, true}));

TEST(BlowfishKeySetUp, KeysAreCutTo56Bytes)
{
    // With seed 1, keys of 57 and 100 bytes match the 56-byte key, which shows bytes past 56 are
    // ignored. A 55-byte key differs.
    const Bytes key = RandomBytes(100, 1);
    const Bytes expected = FirstBlock(key.data(), 56, 3);
    EXPECT_EQ(FirstBlock(key.data(), 57, 3), expected);
    EXPECT_EQ(FirstBlock(key.data(), 100, 3), expected);
    EXPECT_NE(FirstBlock(key.data(), 55, 3), expected);
}

TEST(BlowfishKeySetUp, NullOrEmptyKeyUsesTheDefaultKey)
{
    const Bytes defaultKey = HexToBytes("BB38E7A05E2ACB79601B32EE3B4A8B771699");
    // The default key is 18 bytes, and the set-ups below compare against it.
    ASSERT_EQ(Bytes(g_abBlowfishDefaultKey, g_abBlowfishDefaultKey + 18), defaultKey);

    const Bytes expected = FirstBlock(defaultKey.data(), 18, 5);
    EXPECT_EQ(FirstBlock(nullptr, 0, 5), expected);
    // A null pointer with a count of 8 still uses the default key.
    EXPECT_EQ(FirstBlock(nullptr, 8, 5), expected);
    EXPECT_EQ(FirstBlock(kKey.data(), 0, 5), expected);
}

Bytes XorOf(const Bytes& a, const Bytes& b)
{
    // Sized by a, so b must be at least as long as a.
    Bytes result(a.size());
    for (size_t k = 0; k < a.size(); ++k)
        result[k] = a[k] ^ b[k];
    return result;
}

// The chaining block given at construction (left and right word, big-endian in the
// data), or zero without one, is where CBC and CFB start: the first CBC block is the
// ECB block of plaintext XOR chain, the first CFB block that of the chain XOR plaintext.
TEST(BlowfishConstruction, ChainsStartFromTheGivenBlockOrZero)
{
    Bytes givenChain(8);
    // Stored big-endian so that the chain bytes match how the engine reads its two halves.
    StoreBigEndian(kIV[0], givenChain.data());
    StoreBigEndian(kIV[1], givenChain.data() + 4);
    const struct {
        const uint32_t* pIV;
        Bytes chain;
    } cases[] = {{kIV, givenChain}, {nullptr, Bytes(8, 0)}};
    const Bytes plain = HexToBytes("0011223344556677");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pIV != nullptr ? "given" : "none");
        const CBlowfish bf(kKey.data(), 16, 0, c.pIV);
        // CBC gives E(plain XOR chain) for the first block; CFB gives E(chain) XOR plain.
        EXPECT_EQ(EncryptWith(bf, plain, BlowfishMode::Cbc), EncryptWith(bf, XorOf(plain, c.chain), BlowfishMode::Ecb));
        EXPECT_EQ(EncryptWith(bf, plain, BlowfishMode::Cfb), XorOf(EncryptWith(bf, c.chain, BlowfishMode::Ecb), plain));
    }
}

TEST(BlowfishBuffers, BadLengthThrowsBeforeTouchingTheOutput)
{
    const CBlowfish bf(kKey.data(), 16, 0, kIV);
    const Bytes in(16, 0x11);
    // 0 is empty, 7 is shorter than a block, and 12 is not a multiple of 8. The 0xEE fill shows
    // whether any output was written before the throw.
    for (uint32_t nLength : {0u, 7u, 12u}) {
        for (BlowfishMode mode : {BlowfishMode::Ecb, BlowfishMode::Cbc, BlowfishMode::Cfb}) {
            Bytes out(16, 0xEE);
            for (bool bEncrypt : {true, false}) {
                try {
                    if (bEncrypt)
                        bf.Encrypt(in.data(), out.data(), nLength, mode);
                    else
                        bf.Decrypt(in.data(), out.data(), nLength, mode);
                    // Reached only when no exception was thrown.
                    ADD_FAILURE() << "no exception for length " << nLength;
                } catch (const std::length_error& e) {
                    EXPECT_STREQ(e.what(), "Incorrect buffer length");
                }
                EXPECT_EQ(out, Bytes(16, 0xEE)) << "length " << nLength << " mode " << static_cast<int>(mode);
            }
        }
    }
}

TEST(BlowfishBuffers, UnknownModesAreEcb)
{
    const CBlowfish bf(kKey.data(), 16, 0, kIV);
    const Bytes in = RandomBytes(64, 2);
    const Bytes ecb = EncryptWith(bf, in, BlowfishMode::Ecb);

    // ECB enciphers each block on its own.
    uint32_t nLeft = LoadBigEndian(in.data()), nRight = LoadBigEndian(in.data() + 4);
    bf.Encipher(nLeft, nRight);
    EXPECT_EQ(nLeft, LoadBigEndian(ecb.data()));

    // Values outside the three named modes, whether positive, negative or large, all give the ECB
    // bytes.
    for (int32_t nUnknown : {3, -1, 100})
        EXPECT_EQ(EncryptWith(bf, in, static_cast<BlowfishMode>(nUnknown)), ecb) << "mode " << nUnknown;
    EXPECT_NE(EncryptWith(bf, in, BlowfishMode::Cbc), ecb);
    EXPECT_NE(EncryptWith(bf, in, BlowfishMode::Cfb), ecb);
}

TEST(BlowfishBuffers, RoundTripInPlaceAndChainRestartInEveryMode)
{
    const Bytes in = RandomBytes(4096, 4);
    for (int32_t nType : {0, 7, 14}) {
        const CBlowfish bf(kKey.data(), 16, nType, kIV);
        for (BlowfishMode mode : {BlowfishMode::Ecb, BlowfishMode::Cbc, BlowfishMode::Cfb}) {
            SCOPED_TRACE("type " + std::to_string(nType) + " mode " + std::to_string(static_cast<int>(mode)));
            const Bytes encrypted = EncryptWith(bf, in, mode);
            // A second call gives the same bytes, so each call restarts the chain from the
            // constructor's block.
            EXPECT_EQ(EncryptWith(bf, in, mode), encrypted) << "the chain continued from the previous call";

            Bytes inPlace = in;
            // Input and output may be the same buffer.
            bf.Encrypt(inPlace.data(), inPlace.data(), 4096, mode);
            EXPECT_EQ(inPlace, encrypted);

            Bytes decrypted(in.size());
            bf.Decrypt(encrypted.data(), decrypted.data(), 4096, mode);
            EXPECT_EQ(decrypted, in);
            bf.Decrypt(inPlace.data(), inPlace.data(), 4096, mode);
            EXPECT_EQ(inPlace, in);
        }
    }
}

TEST(BlowfishBuffers, DecipherUndoesEncipher)
{
    const CBlowfish bf(kKey.data(), 16, 9, nullptr);
    uint32_t nLeft = 0x01234567, nRight = 0x89ABCDEF;
    bf.Encipher(nLeft, nRight);
    EXPECT_NE(nLeft, 0x01234567u);
    // Decipher applied to Encipher's output brings back both halves.
    bf.Decipher(nLeft, nRight);
    EXPECT_EQ(nLeft, 0x01234567u);
    EXPECT_EQ(nRight, 0x89ABCDEFu);
}

}  // namespace
