// The engines against independent implementations, on random keys and inputs
// (fixed seeds, so a failure can be replayed).
#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level BF_* and MD5_* calls are the plainest oracle
#include <gtest/gtest.h>

#include <openssl/blowfish.h>
#include <openssl/md5.h>
#include <zlib.h>

#include <random>

#include "cipher/blowfish/blowfish.h"
#include "cipher/byte_order.h"
#include "cipher/crc32.h"
#include "cipher/md5.h"
#include "testkit/vector_file.h"
#include "tests/support/test_bytes.h"

namespace {

// One parameter: the mode under test, plus the name the lambda below appends to the test name.
struct OracleMode {
    BlowfishMode mode;
    const char* pszName;
};

class BlowfishOracle : public ::testing::TestWithParam<OracleMode> {};

// OpenSSL's output for one mode, starting from the given chaining block.
Bytes OpenSslEncrypt(BlowfishMode mode, const BF_KEY& key, Bytes iv, const Bytes& in)
{
    // in.size() is a multiple of 8 in the test below, so the ECB loop only handles whole blocks.
    Bytes out(in.size());
    // iv is taken by value because BF_cbc_encrypt and BF_cfb64_encrypt overwrite the chaining
    // block in place; the caller's iv stays unchanged for the engine.
    if (mode == BlowfishMode::Cbc) {
        BF_cbc_encrypt(in.data(), out.data(), static_cast<long>(in.size()), &key, iv.data(), BF_ENCRYPT);
    } else if (mode == BlowfishMode::Cfb) {
        // nUsed counts bytes already used from the current CFB keystream block. Starting at 0
        // makes the first block come from encrypting iv.
        int nUsed = 0;
        BF_cfb64_encrypt(in.data(), out.data(), static_cast<long>(in.size()), &key, iv.data(), &nUsed, BF_ENCRYPT);
    } else {
        for (size_t i = 0; i < in.size(); i += 8)
            BF_ecb_encrypt(in.data() + i, out.data() + i, &key, BF_ENCRYPT);
    }
    return out;
}

// In each trial OpenSSL encrypts first. The engine's encryption must match that ciphertext, and
// its decryption of that ciphertext must give back the input.
TEST_P(BlowfishOracle, Type0MatchesOpenSslOnRandomKeysAndData)
{
    const BlowfishMode mode = GetParam().mode;
    // The seed depends on the mode, so each mode sees its own repeatable keys and data.
    std::mt19937 rng(1234 + static_cast<unsigned>(mode));
    for (int nTrial = 0; nTrial < 200; ++nTrial) {
        // Key lengths 1 to 56: longer keys are cut to 56 here but not by OpenSSL.
        const Bytes key = RandomBytes(1 + rng() % 56, rng);
        const Bytes iv = RandomBytes(8, rng);
        // 8 to 512 bytes in whole blocks, so no mode needs padding.
        const Bytes in = RandomBytes(8 * (1 + rng() % 64), rng);
        SCOPED_TRACE("key " + BytesToHex(key) + " iv " + BytesToHex(iv) + " length " + std::to_string(in.size()));

        BF_KEY bfKey;
        BF_set_key(&bfKey, static_cast<int>(key.size()), key.data());
        const Bytes expected = OpenSslEncrypt(mode, bfKey, iv, in);

        // The engine takes the IV as two 32-bit words. Loading each half big-endian lines them up
        // with the eight IV bytes OpenSSL chains from.
        const uint32_t anIV[2] = {LoadBigEndian(iv.data()), LoadBigEndian(iv.data() + 4)};
        // Type 0 is the variant the test name says must match OpenSSL.
        const CBlowfish bf(key.data(), static_cast<uint32_t>(key.size()), 0, anIV);
        Bytes out(in.size());
        bf.Encrypt(in.data(), out.data(), static_cast<uint32_t>(in.size()), mode);
        ASSERT_EQ(BytesToHex(out), BytesToHex(expected));
        // Decrypting OpenSSL's ciphertext, not the engine's own output, tests the decrypt path on
        // its own.
        bf.Decrypt(expected.data(), out.data(), static_cast<uint32_t>(out.size()), mode);
        ASSERT_EQ(BytesToHex(out), BytesToHex(in));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, BlowfishOracle,
                         ::testing::Values(OracleMode{BlowfishMode::Ecb, "ECB"}, OracleMode{BlowfishMode::Cbc, "CBC"},
                                           OracleMode{BlowfishMode::Cfb, "CFB"}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.pszName); });

// Each call builds a fresh CMd5, so only the first digest of an object is compared.
Bytes CMd5FirstDigest(const unsigned char* pData, size_t nLength)
{
    CMd5 md5;
    Bytes digest(16);
    md5.Digest(pData, static_cast<uint32_t>(nLength), digest.data());
    return digest;
}

Bytes OpenSslMd5(const unsigned char* pData, size_t nLength)
{
    Bytes digest(16);
    MD5(pData, nLength, digest.data());
    return digest;
}

TEST(Md5Oracle, FirstDigestMatchesOpenSslForEveryLengthUpTo200)
{
    // Covers the padding boundaries at 55, 56 and 64 bytes and the multi-block inputs.
    std::mt19937 rng(99);
    const Bytes data = RandomBytes(200, rng);
    // All 201 prefixes of one buffer, from the empty input to all 200 bytes.
    for (size_t nLength = 0; nLength <= data.size(); ++nLength) {
        SCOPED_TRACE("length " + std::to_string(nLength));
        ASSERT_EQ(BytesToHex(CMd5FirstDigest(data.data(), nLength)), BytesToHex(OpenSslMd5(data.data(), nLength)));
    }
}

TEST(Md5Oracle, FirstDigestMatchesOpenSslForLargeUnalignedInputs)
{
    std::mt19937 rng(7);
    // The extra 100 bytes keep offset 3 plus the 1 MiB length inside the buffer.
    const Bytes data = RandomBytes((1 << 20) + 100, rng);
    for (size_t nLength : {size_t{4096}, size_t{65537}, size_t{1} << 20}) {
        // Offset 3 makes the input start at an unaligned address.
        for (size_t nOffset : {size_t{0}, size_t{3}}) {
            SCOPED_TRACE("length " + std::to_string(nLength) + " offset " + std::to_string(nOffset));
            const unsigned char* p = data.data() + nOffset;
            EXPECT_EQ(BytesToHex(CMd5FirstDigest(p, nLength)), BytesToHex(OpenSslMd5(p, nLength)));
        }
    }
}

TEST(Crc32Oracle, MatchesZlib)
{
    std::mt19937 rng(5);
    const Bytes data = RandomBytes(70000, rng);
    for (size_t nLength :
         {size_t{1}, size_t{2}, size_t{15}, size_t{16}, size_t{17}, size_t{255}, size_t{4096}, size_t{70000}}) {
        SCOPED_TRACE("length " + std::to_string(nLength));
        // zlib's crc32 with a starting value of 0 gives the plain CRC-32 of the data. The lengths
        // sit on either side of 16 and also cover sizes of many kilobytes.
        EXPECT_EQ(Crc32(data.data(), static_cast<int32_t>(nLength)), crc32(0, data.data(), static_cast<uInt>(nLength)));
    }
}

}  // namespace
