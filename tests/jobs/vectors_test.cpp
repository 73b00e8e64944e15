// The stored encrypted files: each must come out of encrypting its plain file
// with its settings, and decrypt back to it, byte for byte.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "jobs/trailer.h"
#include "res/message_ids.h"
#include "tests/jobs/job_test_support.h"

namespace {

struct VectorCase {
    const char* pszEncrypted;
    const char* pszPlain;
    int32_t nMethod;
    int32_t nTypeNumber;  // "Type N"
    const char* pszPassword;
};

const VectorCase kVectors[] = {
    {"m0-type4.enc", "plain-100.bin", 0, 4, "zelta-vector-0"},
    {"m0-type12-40000.enc", "plain-40000.bin", 0, 12, "zelta-vector-0"},
    {"m1-type9.enc", "plain-100.bin", 1, 9, "\xC3\xA4\xC3\xB6\xC3\xBC-eins"},
    {"m1-type2-40000.enc", "plain-40000.bin", 1, 2, "zelta-vector-1"},
    {"m2-type1.enc", "plain-100.bin", 2, 1, "zelta-vector-2"},
    {"m2-type2-40000.enc", "plain-40000.bin", 2, 2, "zelta-vector-2"},
    {"m2-type15.enc", "plain-100.bin", 2, 15, ""},
};

class EncryptedVector : public testing::TestWithParam<VectorCase> {
protected:
    std::string Vector(const char* pszName) const { return TestDataPath(std::string("vectors/") + pszName); }
    JobSettings SettingsFor(const std::string& strSource, const std::string& strDest, int32_t nDirection) const
    {
        const VectorCase& vector = GetParam();
        return MakeSettings(strSource, strDest, vector.pszPassword, vector.nTypeNumber - 1, vector.nMethod,
                            nDirection);
    }

    CTempFolder m_folder;
    CRecordingHost m_host;
};

TEST_P(EncryptedVector, EncryptingThePlainFileGivesItsBytes)
{
    const std::string strOut = m_folder / "out.enc";
    ASSERT_EQ(RunOneJob(SettingsFor(Vector(GetParam().pszPlain), strOut, +1), m_host), JobOutcome::Done);
    EXPECT_EQ(ReadFile(strOut), ReadFile(Vector(GetParam().pszEncrypted)));
    EXPECT_EQ(m_host.MessageIds(), std::vector<int>{MSG_JOB_DONE});
}

TEST_P(EncryptedVector, DecryptingGivesThePlainFile)
{
    const std::string strOut = m_folder / "out.bin";
    ASSERT_EQ(RunOneJob(SettingsFor(Vector(GetParam().pszEncrypted), strOut, -1), m_host), JobOutcome::Done);
    EXPECT_EQ(ReadFile(strOut), ReadFile(Vector(GetParam().pszPlain)));
}

TEST_P(EncryptedVector, TrailerRecordsTheSettings)
{
    const VectorCase& vector = GetParam();
    const int nFile = open(Vector(vector.pszEncrypted).c_str(), O_RDONLY);
    ASSERT_GE(nFile, 0);
    TrailerDetails details;
    ASSERT_TRUE(ReadTrailerDetails(nFile, details));
    const auto nSize = static_cast<int64_t>(ReadFile(Vector(vector.pszEncrypted)).size());
    EXPECT_EQ(details.variant, TrailerVariant::Small);
    EXPECT_EQ(details.nDataLength + details.nTrailerLength, nSize);
    EXPECT_EQ(details.nType, vector.nTypeNumber - 1);
    EXPECT_EQ(details.nMethod, vector.nMethod);
    EXPECT_EQ(details.strPassword, vector.pszPassword);
    close(nFile);
}

std::string VectorTestName(const testing::TestParamInfo<VectorCase>& param)
{
    std::string strName = param.param.pszEncrypted;
    for (char& c : strName) {
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return strName;
}

INSTANTIATE_TEST_SUITE_P(Stored, EncryptedVector, testing::ValuesIn(kVectors), VectorTestName);

} // namespace
