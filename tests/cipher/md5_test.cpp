#define OPENSSL_SUPPRESS_DEPRECATED  // the one-shot MD5() is the plainest oracle
#include <gtest/gtest.h>

#include <openssl/md5.h>

#include "cipher/crc32.h"
#include "cipher/md5.h"
#include "testkit/vector_file.h"
#include "tests/support/test_bytes.h"

namespace {

Bytes Digest(CMd5& md5, const Bytes& in)
{
    Bytes digest(16);
    md5.Digest(in.data(), static_cast<uint32_t>(in.size()), digest.data());
    return digest;
}

// Every digest after the first on one object starts from the zeroed context, with
// its padding and length as usual: around the padding boundaries too.
TEST(Md5RepeatedDigest, LaterDigestsStartFromTheZeroState)
{
    for (size_t nLength : {0, 3, 16, 55, 56, 63, 64, 65, 119, 120, 200}) {
        SCOPED_TRACE("length " + std::to_string(nLength));
        Bytes in(nLength);
        for (size_t i = 0; i < nLength; ++i)
            in[i] = static_cast<unsigned char>(i * 7 + 1);
        Bytes standard(16);
        MD5(in.data(), in.size(), standard.data());

        CMd5 md5;
        EXPECT_EQ(Digest(md5, in), standard);
        const Bytes second = Digest(md5, in);
        EXPECT_NE(second, standard);
        EXPECT_EQ(second, Md5FromZeroState(in));
        EXPECT_EQ(Digest(md5, in), second);
    }
}

TEST(Crc32, LengthOfZeroOrLessGivesZero)
{
    const unsigned char abData[] = {'1', '2', '3'};
    EXPECT_EQ(Crc32(abData, 0), 0u);
    EXPECT_EQ(Crc32(abData, -1), 0u);
    EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

}  // namespace
