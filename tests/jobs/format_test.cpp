// The encrypted body: where chunks are cut, that each chunk starts its engine
// afresh, method 2's leading byte and padding, and the sizes method 2 accepts.

#include <gtest/gtest.h>

#include "res/message_ids.h"
#include "testkit/reference_body.h"
#include "tests/support/job_output.h"
#include "tests/support/job_test_support.h"

namespace {

const char kPassword[] = "chunky";

Bytes Slice(const Bytes& bytes, size_t nFrom, size_t nLength)
{
    return Bytes(bytes.begin() + static_cast<ptrdiff_t>(nFrom),
                 bytes.begin() + static_cast<ptrdiff_t>(nFrom + nLength));
}

// One fresh keystream engine over all of data.
Bytes KeystreamOnce(int32_t nMethod, int32_t nType, const Bytes& data)
{
    return ReferenceKeystreamChunk(nMethod, kPassword, nType, data.data(), data.size());
}

// One fresh Blowfish object over data padded with zero bytes to whole blocks.
Bytes BlowfishOnce(int32_t nType, const Bytes& data)
{
    return ReferenceBlowfishChunk(kPassword, nType, data.data(), data.size());
}

class FormatTest : public testing::Test {
protected:
    static Bytes Encrypt(const Bytes& plain, int32_t nMethod, int32_t nType, const std::string& strPassword = kPassword)
    {
        return EncryptedBytes(plain, strPassword, TypeIndex(nType), MethodWithNumber(nMethod));
    }

    // Forced: the sources here carry no trailer on purpose, so that the body's own
    // rules are what decides (without force, such a source is refused with
    // MSG_NO_TRAILER).
    JobOutcome Decrypt(const Bytes& source, int32_t nMethod, int32_t nType, CRecordingHost& host)
    {
        WriteFile(m_folder / "source", source);
        JobSettings settings = MakeSettings(m_folder / "source", m_folder / "out", kPassword, TypeIndex(nType),
                                            MethodWithNumber(nMethod), Direction::Decrypt);
        settings.bForce = true;
        return RunOneJob(settings, host);
    }

    CTempFolder m_folder;
};

class KeystreamChunks : public FormatTest, public testing::WithParamInterface<int32_t> {};

TEST_P(KeystreamChunks, UpTo32767BytesAreOneChunk)
{
    const Bytes plain = PatternBytes(32767);
    EXPECT_EQ(Slice(Encrypt(plain, GetParam(), 6), 0, 32767), KeystreamOnce(GetParam(), 6, plain));
}

TEST_P(KeystreamChunks, Byte32768StartsTheKeystreamAfresh)
{
    const Bytes plain = PatternBytes(32768);
    const Bytes body = Slice(Encrypt(plain, GetParam(), 6), 0, 32768);
    const Bytes expected = Concat(KeystreamOnce(GetParam(), 6, Slice(plain, 0, 32767)),
                                  KeystreamOnce(GetParam(), 6, Slice(plain, 32767, 1)));
    EXPECT_EQ(body, expected);
    EXPECT_NE(body, KeystreamOnce(GetParam(), 6, plain));
}

TEST_P(KeystreamChunks, SourceWithoutTrailerIsTransformedWhole)
{
    const Bytes source = PatternBytes(50);
    CRecordingHost host;
    ASSERT_EQ(Decrypt(source, GetParam(), 2, host), JobOutcome::Done);
    EXPECT_EQ(ReadFile(m_folder / "out"), KeystreamOnce(GetParam(), 2, source));
}

INSTANTIATE_TEST_SUITE_P(Methods, KeystreamChunks, testing::Values(0, 1));

TEST_F(FormatTest, BlowfishCutsAt32768AndPadsTheLastChunk)
{
    const Bytes plain = PatternBytes(32769);
    const Bytes encrypted = Encrypt(plain, 2, 4);
    ASSERT_EQ(encrypted.size(), 1 + 32776 + 21u);
    EXPECT_EQ(Slice(encrypted, 1, 32768), BlowfishOnce(4, Slice(plain, 0, 32768)));
    EXPECT_EQ(Slice(encrypted, 1 + 32768, 8), BlowfishOnce(4, Slice(plain, 32768, 1)));
}

TEST_F(FormatTest, BlowfishFitsUpTo32768BytesInOneChunk)
{
    const Bytes plain = PatternBytes(32768);
    EXPECT_EQ(Slice(Encrypt(plain, 2, 5), 1, 32768), BlowfishOnce(5, plain));
}

struct MaskCase {
    std::string strPassword;
    int32_t nType;
};

class LeadingByte : public FormatTest, public testing::WithParamInterface<MaskCase> {};

// M: the key material rotated left once per type step, folded by XOR, XORed with
// byte "type" of the default key; the leading byte is P XOR M.
TEST_P(LeadingByte, IsThePaddingCountMaskedByTheKeyMaterial)
{
    const MaskCase& param = GetParam();
    const unsigned char nMask = ReferenceLeadingByte(param.strPassword, param.nType, 0);
    EXPECT_EQ(Encrypt(PatternBytes(8), 2, param.nType, param.strPassword)[0], nMask) << "P = 0";
    EXPECT_EQ(Encrypt(PatternBytes(9), 2, param.nType, param.strPassword)[0], nMask ^ 7) << "P = 7";
    EXPECT_EQ(Encrypt(PatternBytes(13), 2, param.nType, param.strPassword)[0], nMask ^ 3) << "P = 3";
}

INSTANTIATE_TEST_SUITE_P(Settings, LeadingByte,
                         testing::Values(MaskCase{"pw", 0}, MaskCase{"pw", 2}, MaskCase{"", 0}, MaskCase{"", 14},
                                         MaskCase{"a longer password", 9}));

TEST_F(FormatTest, SameSettingsGiveTheSameBytes)
{
    const Bytes plain = PatternBytes(1000);
    for (int32_t nMethod = 0; nMethod < 3; ++nMethod)
        EXPECT_EQ(Encrypt(plain, nMethod, 3, ""), Encrypt(plain, nMethod, 3, "")) << "method " << nMethod;
}

// Accepted sizes (leading byte plus whole blocks) are decrypted by the test below.
TEST_F(FormatTest, BlowfishRefusesSizesThatAreNotTheLeadingByteAndWholeBlocks)
{
    for (size_t nSize : {100, 16, 8, 0}) {
        SCOPED_TRACE(testing::Message() << "size " << nSize);
        CRecordingHost host;
        EXPECT_EQ(Decrypt(PatternBytes(nSize), 2, 0, host), JobOutcome::Refused);
        EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_BAD_ENCRYPTED_SIZE});
        EXPECT_TRUE(host.ProgressValues().empty());
        EXPECT_FALSE(PathExists(m_folder / "out"));
    }
}

TEST_F(FormatTest, BlowfishOutputWithADamagedTrailerIsRefusedBySize)
{
    Bytes encrypted = Encrypt(PatternBytes(40), 2, 1);
    encrypted.back() ^= 0x10;
    CRecordingHost host;
    EXPECT_EQ(Decrypt(encrypted, 2, 1, host), JobOutcome::Refused);
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_BAD_ENCRYPTED_SIZE});
}

// A padding count above 7 can only come from another password or type.
TEST_F(FormatTest, BlowfishPaddingCountAboveSevenFailsAndKeepsNothing)
{
    const unsigned char nMask = Encrypt({}, 2, 1)[0];  // empty source: P = 0, the byte is M
    const Bytes blocks = PatternBytes(16);

    CRecordingHost host;
    const Bytes bad = Concat({static_cast<unsigned char>(nMask ^ 8)}, blocks);
    EXPECT_EQ(Decrypt(bad, 2, 1, host), JobOutcome::Failed);
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_BAD_PADDING});
    EXPECT_FALSE(PathExists(m_folder / "out"));

    CRecordingHost hostSeven;
    const Bytes seven = Concat({static_cast<unsigned char>(nMask ^ 7)}, blocks);
    EXPECT_EQ(Decrypt(seven, 2, 1, hostSeven), JobOutcome::Done);
    EXPECT_EQ(ReadFile(m_folder / "out").size(), 16u - 7u);
}

}  // namespace
