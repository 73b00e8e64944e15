// Files that once broke the trailer readers or the jobs (most found by the fuzz
// targets), kept in tests/data/negative/ and read back here: each must be read
// safely and give the outcome its row says. The sanitizer build runs this too.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "jobs/trailer.h"
#include "res/message_ids.h"
#include "tests/jobs/job_test_support.h"

namespace {

struct NegativeFile {
    const char* pszName;
    int32_t nTrailerLength;  // what ReadTrailer must answer
    // Decrypting the file with these settings:
    int32_t nMethod;
    int32_t nType;
    const char* pszPassword;
    bool bForce;             // decrypt even without a recognised trailer
    int nMessage;            // the one message the job shows
    int64_t nOutputLength;   // the output's length when the job is done, else -1
};

const NegativeFile kNegativeFiles[] = {
    // A header block of one 8-byte block that deciphers to valid fields: the reader
    // looked for the password length byte and the password beyond the block.
    // Forced, since the job would otherwise refuse a source without a trailer (3018).
    {"trailer-one-block-header.enc", 0, 0, 0, "fuzz", true, MSG_JOB_DONE, 204},
};

void PrintTo(const NegativeFile& row, std::ostream* pStream)
{
    *pStream << row.pszName;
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
        if (pEntry->d_name[0] != '.')
            names.emplace_back(pEntry->d_name);
    }
    closedir(pFolder);
    std::sort(names.begin(), names.end());
    return names;
}

class NegativeFileTest : public testing::TestWithParam<NegativeFile> {};

TEST_P(NegativeFileTest, TrailerReadersAnswerSafely)
{
    const NegativeFile& row = GetParam();
    const int nFile = open(NegativePath(row.pszName).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(nFile, 0);
    EXPECT_EQ(ReadTrailer(nFile), row.nTrailerLength);
    EXPECT_EQ(lseek(nFile, 0, SEEK_CUR), 0);
    TrailerDetails details;
    EXPECT_EQ(ReadTrailerDetails(nFile, details), row.nTrailerLength != 0);
    close(nFile);
}

TEST_P(NegativeFileTest, DecryptingJobEndsAsExpected)
{
    const NegativeFile& row = GetParam();
    CTempFolder folder;
    const Bytes source = ReadFile(NegativePath(row.pszName));
    CRecordingHost host;
    JobSettings settings =
        MakeSettings(NegativePath(row.pszName), folder / "out", row.pszPassword, row.nType, row.nMethod, -1);
    settings.bForce = row.bForce;
    const JobOutcome outcome = RunOneJob(settings, host);
    EXPECT_EQ(host.MessageIds(), std::vector<int>{row.nMessage});
    EXPECT_EQ(ReadFile(NegativePath(row.pszName)), source);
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
    std::string strName = param.param.pszName;
    std::replace_if(strName.begin(), strName.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                    '_');
    return strName;
}

INSTANTIATE_TEST_SUITE_P(Files, NegativeFileTest, testing::ValuesIn(kNegativeFiles), NegativeFileName);

// A file added to the folder without a row would never be read.
TEST(NegativeFiles, EveryFileHasARow)
{
    std::vector<std::string> rows;
    for (const NegativeFile& row : kNegativeFiles)
        rows.emplace_back(row.pszName);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(NegativeFolderEntries(), rows);
}

} // namespace
