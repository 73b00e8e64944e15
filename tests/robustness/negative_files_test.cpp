// Files that once broke the trailer readers or the jobs (most found by the fuzz
// targets), kept in tests/data/negative/ with their manifest negative.vec and read
// back here: each must be read safely and give the outcome its record says. The
// sanitizer build runs this too.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "format/trailer.h"
#include "res/message_catalogue.h"
#include "testkit/vector_file.h"
#include "tests/support/job_test_support.h"

namespace {

struct NegativeFile {
    std::string strName;
    int32_t nTrailerLength = 0;  // what ReadTrailer must answer
    // Decrypting the file with these settings:
    int32_t nMethod = 0;
    int32_t nType = 0;  // type index: 0 is "Type 1"
    std::string strPassword;
    bool bForce = false;         // decrypt even without a recognised trailer
    int nMessage = 0;            // the one message the job shows
    int64_t nOutputLength = -1;  // the output's length when the job is done, else -1
};

std::string Text(const VectorRecord& record, const std::string& strField)
{
    const Bytes& value = record.Field(strField);
    return {value.begin(), value.end()};
}

int MessageNamed(const std::string& strName)
{
    for (const auto& [nId, message] : ReadMessageCatalogueFile(ZELTA_MESSAGE_CATALOGUE)) {
        if (message.strName == strName)
            return nId;
    }
    throw std::invalid_argument("no message is named " + strName);
}

// The records of the folder's manifest.
std::vector<NegativeFile> ManifestFiles()
{
    std::vector<NegativeFile> files;
    for (const VectorRecord& record : ReadVectorFile(TestDataPath("negative/negative.vec"))) {
        const std::string strOutput = Text(record, "OutputLength");
        files.push_back({Text(record, "File"), std::stoi(Text(record, "TrailerLength")),
                         std::stoi(Text(record, "Method")), std::stoi(Text(record, "Type")) - 1,
                         Text(record, "Password"), Text(record, "Force") == "yes",
                         MessageNamed(Text(record, "Message")), strOutput == "none" ? -1 : std::stoll(strOutput)});
    }
    return files;
}

void PrintTo(const NegativeFile& row, std::ostream* pStream)
{
    *pStream << row.strName;
}

std::string NegativePath(const std::string& strName)
{
    return TestDataPath("negative/" + strName);
}

std::vector<std::string> NegativeFolderEntries()
{
    std::vector<std::string> names;
    DIR* pFolder = opendir(TestDataPath("negative").c_str());
    if (pFolder == nullptr)
        return names;
    while (const dirent* pEntry = readdir(pFolder)) {
        const std::string strName = pEntry->d_name;
        if (strName[0] != '.' && strName != "negative.vec")
            names.push_back(strName);
    }
    closedir(pFolder);
    std::sort(names.begin(), names.end());
    return names;
}

class NegativeFileTest : public testing::TestWithParam<NegativeFile> {};

TEST_P(NegativeFileTest, TrailerReadersAnswerSafely)
{
    const NegativeFile& row = GetParam();
    const int nFile = open(NegativePath(row.strName).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(nFile, 0);
    EXPECT_EQ(ReadTrailer(PosixFileLayer(), nFile), row.nTrailerLength);
    EXPECT_EQ(lseek(nFile, 0, SEEK_CUR), 0);
    TrailerDetails details;
    EXPECT_EQ(ReadTrailerDetails(PosixFileLayer(), nFile, details), row.nTrailerLength != 0);
    close(nFile);
}

TEST_P(NegativeFileTest, DecryptingJobEndsAsExpected)
{
    const NegativeFile& row = GetParam();
    CTempFolder folder;
    const Bytes source = ReadFile(NegativePath(row.strName));
    CRecordingHost host;
    JobSettings settings = MakeSettings(NegativePath(row.strName), folder / "out", row.strPassword,
                                        TypeIndex(row.nType), MethodWithNumber(row.nMethod), Direction::Decrypt);
    settings.bForce = row.bForce;
    const JobOutcome outcome = RunOneJob(settings, host);
    EXPECT_EQ(host.MessageIds(), std::vector<int>{row.nMessage});
    EXPECT_EQ(ReadFile(NegativePath(row.strName)), source);
    if (row.nOutputLength < 0) {
        EXPECT_NE(outcome, JobOutcome::Done);
        EXPECT_TRUE(folder.Entries().empty());
    } else {
        EXPECT_EQ(outcome, JobOutcome::Done);
        EXPECT_EQ(static_cast<int64_t>(ReadFile(folder / "out").size()), row.nOutputLength);
    }
}

std::string NegativeFileName(const testing::TestParamInfo<NegativeFile>& param)
{
    std::string strName = param.param.strName;
    std::replace_if(
        strName.begin(), strName.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return strName;
}

INSTANTIATE_TEST_SUITE_P(Files, NegativeFileTest, testing::ValuesIn(ManifestFiles()), NegativeFileName);

// A file added to the folder without a record would never be read.
TEST(NegativeFiles, EveryFileHasARecord)
{
    std::vector<std::string> rows;
    for (const NegativeFile& row : ManifestFiles())
        rows.push_back(row.strName);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(NegativeFolderEntries(), rows);
}

}  // namespace
