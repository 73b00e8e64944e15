// Every method and type, over the sizes around the block and chunk boundaries:
// the encrypted size follows the format's rules and decrypting gives the source back.

#include <gtest/gtest.h>

#include <tuple>

#include "tests/support/job_output.h"
#include "tests/support/job_test_support.h"

namespace {

// Sizes sit on each side of 8 and of 32768, with zero, one and 70001, which passes two multiples
// of 32768. An empty source is the one size for which methods 0 and 1 write nothing at all.
const size_t kSizes[] = {0, 1, 7, 8, 9, 32767, 32768, 32769, 70001};

// Passwords of 0 to 14 bytes, so that the types also walk the trailer's padding.
std::string PasswordForType(int32_t nType)
{
    // Takes the first nType letters, so the password's length equals nType; the suite's Range(0,
    // 15) keeps nType within the fifteen letters.
    return std::string("abcdefghijklmno").substr(0, static_cast<size_t>(nType));
}

size_t TrailerLength(const std::string& strPassword)
{
    // Rounds 9 plus the password's length up to a multiple of 8, then adds 5: an empty password
    // gives 16 + 5 = 21, a 14-byte one (9 + 14 + 7) / 8 * 8 + 5 = 29.
    return (9 + strPassword.size() + 7) / 8 * 8 + 5;
}

size_t EncryptedSize(int32_t nMethod, size_t nPlain, const std::string& strPassword)
{
    if (nMethod < 2)
        return nPlain == 0 ? 0 : nPlain + TrailerLength(strPassword);
    // For nPlain 9 this is (8 - 1) % 8 = 7, giving 1 + 9 + 7 plus the trailer; for nPlain 8 the
    // outer % 8 turns 8 into 0.
    const size_t nPadding = (8 - nPlain % 8) % 8;
    return 1 + nPlain + nPadding + TrailerLength(strPassword);
}

class RoundTrip : public testing::TestWithParam<std::tuple<int32_t, int32_t>> {};

TEST_P(RoundTrip, EncryptedSizeFollowsTheFormatAndDecryptingRestoresTheSource)
{
    const auto [nMethod, nType] = GetParam();
    const std::string strPassword = PasswordForType(nType);
    for (size_t nSize : kSizes) {
        SCOPED_TRACE(testing::Message() << "size " << nSize);
        const Bytes plain = PatternBytes(nSize, static_cast<uint32_t>(nSize + 1));
        const Bytes encrypted = EncryptedBytes(plain, strPassword, TypeIndex(nType), MethodWithNumber(nMethod));
        ASSERT_EQ(encrypted.size(), EncryptedSize(nMethod, nSize, strPassword));
        // Only a source of at least 16 bytes is checked for change in its first 16 bytes.
        if (nSize >= 16) {
            EXPECT_NE(Bytes(encrypted.begin(), encrypted.begin() + 16), Bytes(plain.begin(), plain.begin() + 16));
        }
        EXPECT_EQ(DecryptedBytes(encrypted, strPassword, TypeIndex(nType), MethodWithNumber(nMethod)), plain);
    }
}

std::string RoundTripName(const testing::TestParamInfo<std::tuple<int32_t, int32_t>>& param)
{
    // Shows the type as nType + 1, so indexes 0 to 14 read Type1 to Type15.
    return "Method" + std::to_string(std::get<0>(param.param)) + "Type" + std::to_string(std::get<1>(param.param) + 1);
}

INSTANTIATE_TEST_SUITE_P(AllMethodsAndTypes, RoundTrip,
                         testing::Combine(testing::Values(0, 1, 2), testing::Range(0, 15)), RoundTripName);

}  // namespace
