/*
 * Checks CBlockKeystreamCipher against a reference block built with OpenSSL's MD5 and zlib's
 * CRC-32 from a key already shuffled and rotated by hand. It also checks the block size chosen
 * from the type, the default key used for a null or empty key, the rotation of the block on each
 * pass, and that Process undoes itself. CipherTestSeam reads the cipher's block, block size and
 * key length. Each test builds a cipher and compares those values, or the bytes Process gives,
 * with the expected ones.
 */
#define OPENSSL_SUPPRESS_DEPRECATED  // the one-shot MD5() is the plainest oracle
#include <gtest/gtest.h>

#include <openssl/md5.h>
#include <zlib.h>

#include <cstring>
#include <random>

#include "cipher/block_keystream_cipher.h"
#include "cipher/rotate.h"
#include "testkit/vector_file.h"
#include "tests/cipher/cipher_test_seam.h"
#include "tests/support/test_bytes.h"

namespace {

// Copies BlockSize bytes out of the cipher, so the comparisons work on a value that outlives later
// calls.
Bytes BlockOf(const CBlockKeystreamCipher& cipher)
{
    const unsigned char* pBlock = CipherTestSeam::Block(cipher);
    return Bytes(pBlock, pBlock + CipherTestSeam::BlockSize(cipher));
}

// The keystream block built with OpenSSL's MD5 and zlib's CRC-32 from a key that
// has already been shuffled and rotated.
Bytes ReferenceBlock(const Bytes& transformedKey, int32_t nBlockSize)
{
    // The key's MD5 gives the first piece. Each 16-byte piece is rotated a number of times equal
    // to the low 3 bits of the CRC-32 of the digest (0 to 7). The direction follows that count's
    // parity: odd turns right, even turns left. For example, a CRC ending in binary 101 gives 5
    // right rotations. A 128-byte block is 8 such pieces.
    Bytes digest(16);
    MD5(transformedKey.data(), transformedKey.size(), digest.data());
    Bytes block;
    for (int32_t nPiece = 0; nPiece < nBlockSize / 16; ++nPiece) {
        const uLong nCrc = crc32(0, digest.data(), 16);
        for (uLong i = 0; i < (nCrc & 7); ++i) {
            if (nCrc & 1)
                RotateBufferRight(digest.data(), 16);
            else
                RotateBufferLeft(digest.data(), 16);
        }
        block.insert(block.end(), digest.begin(), digest.end());
        // The next piece starts from Md5FromZeroState of the rotated digest, so every piece
        // depends on all the pieces before it.
        digest = Md5FromZeroState(digest);
    }
    return block;
}

struct BlockCase {
    const char* pszName;
    int32_t nType;
    const char* pszKey;
    // The hex key after the cipher's own shuffle and rotation. Only ReferenceBlock uses it, while
    // the cipher gets pszKey.
    const char* pszTransformedKey;
    int32_t nBlockSize;
};

class KeystreamBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(KeystreamBlock, IsBuiltFromTheShuffledAndRotatedKey)
{
    const BlockCase& c = GetParam();
    const Bytes key = HexToBytes(c.pszKey);
    const CBlockKeystreamCipher cipher(key.data(), static_cast<uint32_t>(key.size()), c.nType);
    EXPECT_EQ(CipherTestSeam::BlockSize(cipher), c.nBlockSize);
    EXPECT_EQ(CipherTestSeam::KeyLength(cipher), static_cast<int32_t>(key.size()));
    EXPECT_EQ(BytesToHex(BlockOf(cipher)), BytesToHex(ReferenceBlock(HexToBytes(c.pszTransformedKey), c.nBlockSize)));
}

INSTANTIATE_TEST_SUITE_P(
    Types, KeystreamBlock,
    ::testing::Values(
        // Types 0-7: mirrored nibble exchange, 128-byte block; 7 rotates 7 times, left for an even key.
        BlockCase{"Type7MirroredNibbles", 7, "12345678", "A9A31438", 128},
        BlockCase{"Type1OneByteKeyOnlyRotatesRight", 1, "5A", "2D", 128},
        // Types 8-15: two-bit group permutation (E4 becomes 72), 256-byte block.
        BlockCase{"Type8BitPairs", 8, "E4E41B", "72728D", 256},
        BlockCase{"Type9BitPairsRotatedLeft", 9, "E41B", "E51A", 256},
        // Above 15: nibble swap, 64-byte block, no rotation for a multiple of 8.
        BlockCase{"Type16NibbleSwap", 16, "ABCD", "BADC", 64},
        // -1: 64-byte block; reduced to 4095: nibble swap, 7 rotations, right for an odd key.
        BlockCase{"TypeMinus1", -1, "ABCD12", "4375B8", 64},
        // The block size comes from the type before its reduction to 12 bits.
        BlockCase{"Type4096ShufflesAsType0", 4096, "123456", "513426", 64}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.pszName); });

TEST(KeystreamBlockSize, FollowsTheUnreducedType)
{
    const struct {
        int32_t nType, nBlockSize;
    } cases[] = {{INT32_MIN, 64}, {-1, 64}, {0, 128}, {7, 128}, {8, 256}, {15, 256}, {16, 64}, {4096, 64}};
    for (const auto& c : cases) {
        const CBlockKeystreamCipher cipher(reinterpret_cast<const unsigned char*>("k"), 1, c.nType);
        EXPECT_EQ(CipherTestSeam::BlockSize(cipher), c.nBlockSize) << "type " << c.nType;
    }
}

TEST(BlockKeystreamCipher, NullOrEmptyKeyUsesThe30ByteDefaultKey)
{
    const unsigned char abKey[] = {1, 2, 3};
    // A null pointer selects the default key even when a nonzero count comes with it, and a
    // non-null key with count 0 does too.
    const CBlockKeystreamCipher fromNull(nullptr, 0, 3);
    const CBlockKeystreamCipher fromNullWithCount(nullptr, 3, 3);
    const CBlockKeystreamCipher fromEmpty(abKey, 0, 3);
    EXPECT_EQ(CipherTestSeam::KeyLength(fromNull), 30);
    EXPECT_EQ(CipherTestSeam::KeyLength(fromNullWithCount), 30);
    EXPECT_EQ(CipherTestSeam::KeyLength(fromEmpty), 30);
    EXPECT_EQ(BlockOf(fromNullWithCount), BlockOf(fromNull));
    EXPECT_EQ(BlockOf(fromEmpty), BlockOf(fromNull));
    // The real 3-byte key gives another block, which shows the default key replaces only a missing
    // key.
    EXPECT_NE(BlockOf(CBlockKeystreamCipher(abKey, 3, 3)), BlockOf(fromNull));
}

Bytes RotatedOnce(Bytes block, bool bLeft)
{
    if (bLeft)
        RotateBufferLeft(block.data(), static_cast<int32_t>(block.size()));
    else
        RotateBufferRight(block.data(), static_cast<int32_t>(block.size()));
    return block;
}

TEST(BlockKeystreamCipher, BlockRotatesByTheParityOfKeyCountPlusLength)
{
    const Bytes key = HexToBytes("0102030405");                 // odd count
    // With a 5-byte key, length 129 gives 134, which is even, so the block turns right; 130 gives
    // 135, which is odd, so it turns left. Length 190 runs passes of 64, 64 and 62 bytes.
    for (int32_t nLength : {129, 130, 190, 191}) {              // three passes, the last one partial
        const CBlockKeystreamCipher cipher(key.data(), 5, 16);  // 64-byte block
        Bytes keystream(static_cast<size_t>(nLength), 0);
        // Zeros come out as the raw keystream. Processing a temporary copy leaves cipher as
        // constructed for BlockOf below.
        CBlockKeystreamCipher(cipher).Process(keystream.data(), nLength);

        const Bytes block = BlockOf(cipher);
        const bool bLeft = (5 + nLength) % 2 == 1;
        const Bytes second = RotatedOnce(block, bLeft);
        const Bytes third = RotatedOnce(second, bLeft);
        SCOPED_TRACE("length " + std::to_string(nLength));
        EXPECT_EQ(Bytes(keystream.begin(), keystream.begin() + 64), block) << "the first pass depends on nothing else";
        EXPECT_EQ(Bytes(keystream.begin() + 64, keystream.begin() + 128), second);
        EXPECT_EQ(Bytes(keystream.begin() + 128, keystream.end()),
                  Bytes(third.begin(), third.begin() + (nLength - 128)));
    }
}

TEST(BlockKeystreamCipher, ProcessTwiceRestoresAndLeavesTheBlockAlone)
{
    // A fixed seed keeps the random inputs the same on every run.
    std::mt19937 rng(8);
    const Bytes key = HexToBytes("70617373776F7264");
    for (int32_t nType : {-1, 0, 5, 8, 14, 200}) {
        for (int32_t nLength : {1, 255, 32767}) {
            Bytes original(static_cast<size_t>(nLength));
            for (auto& b : original)
                b = static_cast<unsigned char>(rng());
            CBlockKeystreamCipher cipher(key.data(), 8, nType);
            const Bytes block = BlockOf(cipher);
            Bytes data = original;
            cipher.Process(data.data(), nLength);
            EXPECT_NE(data, original);
            cipher.Process(data.data(), nLength);
            EXPECT_EQ(data, original) << "type " << nType << " length " << nLength;
            // Process leaves the stored block as it was, so one cipher can go on processing more
            // buffers.
            EXPECT_EQ(BlockOf(cipher), block);
        }
    }
}

TEST(BlockKeystreamCipher, LengthOfZeroOrLessTransformsNothing)
{
    CBlockKeystreamCipher cipher(nullptr, 0, 0);
    // Lengths of zero, one below zero and the lowest int32 all leave both bytes alone.
    for (int32_t nLength : {0, -1, INT32_MIN}) {
        unsigned char abData[2] = {7, 9};
        cipher.Process(abData, nLength);
        EXPECT_EQ(abData[0], 7);
        EXPECT_EQ(abData[1], 9);
    }
}

}  // namespace
