// Runs every published vector file through the engines. Each record is also run
// through OpenSSL or zlib, so a mistyped vector shows up as such, not as an engine fault.
#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level BF_* calls are the plainest oracle
#include <gtest/gtest.h>

#include <openssl/blowfish.h>
#include <openssl/md5.h>
#include <zlib.h>

#include <functional>
#include <stdexcept>

#include "blowfish_vector.h"
#include "cipher/blowfish/blowfish.h"
#include "cipher/byte_order.h"
#include "cipher/crc32.h"
#include "cipher/md5.h"
#include "testkit/vector_file.h"

namespace {

// Like OpenSslEncrypt, but the mode comes from the record's section name. Any section other than
// CBC or CFB runs as ECB. chain is a copy because OpenSSL overwrites the chaining block.
Bytes OpenSslBlowfish(const std::string& strMode, const Bytes& key, const Bytes& iv, const Bytes& in)
{
    BF_KEY bfKey;
    BF_set_key(&bfKey, static_cast<int>(key.size()), key.data());
    Bytes out(in.size());
    Bytes chain = iv;
    if (strMode == "CBC") {
        BF_cbc_encrypt(in.data(), out.data(), static_cast<long>(in.size()), &bfKey, chain.data(), BF_ENCRYPT);
    } else if (strMode == "CFB") {
        int nUsed = 0;
        BF_cfb64_encrypt(in.data(), out.data(), static_cast<long>(in.size()), &bfKey, chain.data(), &nUsed, BF_ENCRYPT);
    } else {
        for (size_t i = 0; i < in.size(); i += 8)
            BF_ecb_encrypt(in.data() + i, out.data() + i, &bfKey, BF_ENCRYPT);
    }
    return out;
}

// The vector is checked against OpenSSL first, so a failure carrying that message points at the
// record and a later failure points at CBlowfish. The engine comes from vector.Engine() and runs
// in vector.mode.
void CheckBlowfish(const VectorRecord& record)
{
    const BlowfishVector vector = ReadBlowfishVector(record);
    const Bytes& in = vector.in;
    const Bytes& expected = vector.out;

    EXPECT_EQ(BytesToHex(OpenSslBlowfish(record.strSection, vector.key, vector.iv, in)), BytesToHex(expected))
        << "the vector itself disagrees with OpenSSL";

    const CBlowfish bf = vector.Engine();
    Bytes out(in.size());
    bf.Encrypt(in.data(), out.data(), static_cast<uint32_t>(in.size()), vector.mode);
    EXPECT_EQ(BytesToHex(out), BytesToHex(expected));
    // Decrypting the expected output must give back the input.
    bf.Decrypt(expected.data(), out.data(), static_cast<uint32_t>(expected.size()), vector.mode);
    EXPECT_EQ(BytesToHex(out), BytesToHex(in));
}

// The In and Out fields are the message and its 16-byte digest. A fresh CMd5 is used, since its
// first digest is the standard one.
void CheckMd5(const VectorRecord& record)
{
    const Bytes& in = record.Field("In");
    const Bytes& expected = record.Field("Out");

    Bytes oracle(16);
    MD5(in.data(), in.size(), oracle.data());
    EXPECT_EQ(BytesToHex(oracle), BytesToHex(expected)) << "the vector itself disagrees with OpenSSL";

    CMd5 md5;
    Bytes digest(16);
    md5.Digest(in.data(), static_cast<uint32_t>(in.size()), digest.data());
    EXPECT_EQ(BytesToHex(digest), BytesToHex(expected));
}

void CheckCrc32(const VectorRecord& record)
{
    const Bytes& in = record.Field("In");
    const Bytes& expectedBytes = record.Field("Out");
    // The ASSERT stops before LoadBigEndian can read four bytes from a shorter field. The expected
    // CRC is stored most significant byte first.
    ASSERT_EQ(expectedBytes.size(), 4u);
    const uint32_t nExpected = LoadBigEndian(expectedBytes.data());

    EXPECT_EQ(crc32(0, in.data(), static_cast<uInt>(in.size())), nExpected) << "the vector itself disagrees with zlib";
    EXPECT_EQ(Crc32(in.data(), static_cast<int32_t>(in.size())), nExpected);
}

// Returns nullptr for an unknown section, which the test reports as a failure instead of skipping
// the record.
std::function<void(const VectorRecord&)> CheckerFor(const std::string& strSection)
{
    if (strSection == "ECB" || strSection == "CBC" || strSection == "CFB")
        return CheckBlowfish;
    if (strSection == "MD5")
        return CheckMd5;
    if (strSection == "CRC32")
        return CheckCrc32;
    return nullptr;
}

struct VectorFile {
    const char* pszName;
    size_t nRecords;  // so that a truncated file cannot pass quietly
};

class PublishedVectors : public ::testing::TestWithParam<VectorFile> {};

TEST_P(PublishedVectors, EveryRecordMatches)
{
    const VectorFile& file = GetParam();
    // ZELTA_TEST_DATA is a string macro naming the directory that holds the vector files.
    const auto records = ReadVectorFile(std::string(ZELTA_TEST_DATA) + "/" + file.pszName);
    // EXPECT, not ASSERT, so the records that were read are still checked even when the count is
    // off.
    EXPECT_EQ(records.size(), file.nRecords);
    for (const VectorRecord& record : records) {
        // The trace gives the file, the record's line and its section, so a failure leads straight
        // to the record.
        SCOPED_TRACE(std::string(file.pszName) + ":" + std::to_string(record.nLine) + " [" + record.strSection + "]");
        const auto check = CheckerFor(record.strSection);
        ASSERT_TRUE(check) << "no checker for this section";
        check(record);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PublishedVectors,
                         ::testing::Values(VectorFile{"blowfish.vec", 36}, VectorFile{"md5.vec", 7},
                                           VectorFile{"crc32.vec", 1}),
                         [](const auto& paramInfo) {
                             // The test name is the file name up to its first dot, so
                             // "blowfish.vec" becomes "blowfish".
                             std::string strName = paramInfo.param.pszName;
                             return strName.substr(0, strName.find('.'));
                         });

}  // namespace
