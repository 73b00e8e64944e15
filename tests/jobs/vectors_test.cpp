// The stored encrypted files of tests/data/vectors/vectors.vec: each must come out
// of encrypting its plain file with its settings, and decrypt back to it, byte for byte.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "format/trailer.h"
#include "res/message_ids.h"
#include "testkit/vector_file.h"
#include "tests/support/job_test_support.h"

namespace {

// One manifest record: the stored encrypted file's name, its plain file's name, the method number,
// the type's number and the password, all read from the record as text.
struct VectorCase {
    std::string strEncrypted;
    std::string strPlain;
    int32_t nMethod = 0;
    int32_t nTypeNumber = 0;  // "Type N"
    std::string strPassword;  // the key's bytes
};

// Copies the field's bytes into a string as they are, with no conversion.
std::string Text(const VectorRecord& record, const std::string& strField)
{
    const Bytes& value = record.Field(strField);
    return {value.begin(), value.end()};
}

// Lets gtest print a case by its encrypted file's name alone.
void PrintTo(const VectorCase& vector, std::ostream* pStream)
{
    *pStream << vector.strEncrypted;
}

// The records of the folder's manifest.
std::vector<VectorCase> ManifestVectors()
{
    std::vector<VectorCase> vectors;
    for (const VectorRecord& record : ReadVectorFile(TestDataPath("vectors/vectors.vec"))) {
        // std::stoi throws when Method or Type does not start with a number, which fails the
        // suite's instantiation.
        vectors.push_back({Text(record, "File"), Text(record, "Plain"), std::stoi(Text(record, "Method")),
                           std::stoi(Text(record, "Type")), Text(record, "Password")});
    }
    return vectors;
}

class EncryptedVector : public testing::TestWithParam<VectorCase> {
protected:
    std::string Vector(const std::string& strName) const { return TestDataPath("vectors/" + strName); }
    JobSettings SettingsFor(const std::string& strSource, const std::string& strDest, Direction direction) const
    {
        const VectorCase& vector = GetParam();
        // The record holds the type's number rather than its index, so it goes through TypeNumber
        // and then IndexOf.
        return MakeSettings(strSource, strDest, vector.strPassword, IndexOf(TypeNumber(vector.nTypeNumber)),
                            MethodWithNumber(vector.nMethod), direction);
    }

    CTempFolder m_folder;
    CRecordingHost m_host;
};

TEST_P(EncryptedVector, EncryptingThePlainFileGivesItsBytes)
{
    const std::string strOut = m_folder / "out.enc";
    ASSERT_EQ(RunOneJob(SettingsFor(Vector(GetParam().strPlain), strOut, Direction::Encrypt), m_host),
              JobOutcome::Done);
    // Equality with the stored file requires encryption to give the same bytes every time for the
    // same settings.
    EXPECT_EQ(ReadFile(strOut), ReadFile(Vector(GetParam().strEncrypted)));
    // A finished encryption reports exactly one message, MSG_JOB_DONE.
    EXPECT_EQ(m_host.MessageIds(), std::vector<int>{MSG_JOB_DONE});
}

TEST_P(EncryptedVector, DecryptingGivesThePlainFile)
{
    const std::string strOut = m_folder / "out.bin";
    ASSERT_EQ(RunOneJob(SettingsFor(Vector(GetParam().strEncrypted), strOut, Direction::Decrypt), m_host),
              JobOutcome::Done);
    EXPECT_EQ(ReadFile(strOut), ReadFile(Vector(GetParam().strPlain)));
}

TEST_P(EncryptedVector, TrailerRecordsTheSettings)
{
    const VectorCase& vector = GetParam();
    // ReadTrailerDetails works on a descriptor through a file layer, so the file is opened with
    // POSIX open here.
    const int nFile = open(Vector(vector.strEncrypted).c_str(), O_RDONLY);
    ASSERT_GE(nFile, 0);
    TrailerDetails details;
    ASSERT_TRUE(ReadTrailerDetails(PosixFileLayer(), nFile, details));
    const auto nSize = static_cast<int64_t>(ReadFile(Vector(vector.strEncrypted)).size());
    EXPECT_EQ(details.variant, TrailerVariant::Small);
    // Data and trailer together must cover the whole file.
    EXPECT_EQ(details.nDataLength + details.nTrailerLength, nSize);
    EXPECT_EQ(NumberOf(details.type), TypeNumber(vector.nTypeNumber));
    EXPECT_EQ(details.method, MethodWithNumber(vector.nMethod));
    EXPECT_EQ(details.strPassword, vector.strPassword);
    close(nFile);
}

std::string VectorTestName(const testing::TestParamInfo<VectorCase>& param)
{
    std::string strName = param.param.strEncrypted;
    for (char& c : strName) {
        // gtest accepts only letters, digits and underscores in a test name, so every other
        // character becomes '_'; the cast keeps isalnum away from negative char values, which it
        // does not accept.
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return strName;
}

INSTANTIATE_TEST_SUITE_P(Stored, EncryptedVector, testing::ValuesIn(ManifestVectors()), VectorTestName);

// A file added to the folder without a record would never be checked.
TEST(EncryptedVectors, EveryEncryptedFileHasARecord)
{
    // Comparing the two sets also fails on a record whose file is missing from the folder.
    std::set<std::string> records;
    for (const VectorCase& vector : ManifestVectors())
        records.insert(vector.strEncrypted);
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(TestDataPath("vectors"))) {
        // Only names ending in .enc count, so the plain files in the folder are not compared.
        if (entry.path().extension() == ".enc")
            files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(files, records);
}

}  // namespace
