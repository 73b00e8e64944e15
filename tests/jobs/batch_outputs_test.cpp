// How many outputs of a batch exist already: what a front end asks about once
// before the batch, so that the count must be the files the batch would replace.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jobs/jobs.h"
#include "tests/support/job_test_support.h"

namespace {

// One row of the table: sources relative to the temporary folder, names placed in "out"
// beforehand, and the count the batch should report.
struct ExistingCase {
    const char* pszName;
    Direction direction;
    std::vector<std::string> sources;   // below the test folder
    std::vector<std::string> existing;  // below the destination folder "out"
    int nExpected;
};

class BatchOutputsTest : public ::testing::TestWithParam<ExistingCase> {};

TEST_P(BatchOutputsTest, CountsWhatTheBatchWouldReplace)
{
    const ExistingCase& c = GetParam();
    CTempFolder folder;
    // Parents come before children in this list, since mkdir does not create missing parents;
    // "out" mirrors the tree so outputs inside folders can already exist.
    for (const char* pszFolder : {"in", "in/tree", "in/tree/deeper", "out", "out/tree", "out/tree/deeper"})
        ASSERT_EQ(::mkdir((folder / pszFolder).c_str(), 0755), 0);
    for (const char* pszFile : {"in/a.txt", "in/b.txt", "in/tree/c.txt", "in/tree/deeper/d.txt", "in/e.enc"})
        WriteFile(folder / pszFile, PatternBytes(10));
    // Only f.enc holds a real encrypted vector with a trailer, so in
    // DecryptingATreeCountsEncryptedFilesOnly "tree/f" is counted and the trailerless c.txt's
    // "c.txt.dec" is not.
    WriteFile(folder / "in/tree/f.enc", ReadFile(TestDataPath("vectors/m0-type4.enc")));
    for (const std::string& strName : c.existing) {
        // A name ending in "-link" loses those 5 characters and becomes a symlink to a missing
        // target, e.g. "a.txt.enc-link" becomes "out/a.txt.enc"; DanglingLinkCounts expects such a
        // link to count.
        if (strName.ends_with("-link"))
            ASSERT_EQ(::symlink("nowhere", (folder / ("out/" + strName.substr(0, strName.size() - 5))).c_str()), 0);
        else
            WriteFile(folder / ("out/" + strName), PatternBytes(3));
    }
    BatchSettings settings;
    for (const std::string& strSource : c.sources)
        settings.sources.push_back(folder / strSource);
    settings.strFolder = folder / "out";
    settings.job.direction = c.direction;
    // Recursion lets the "in/tree" source reach deeper/d.txt, which is why InsideFolders expects
    // 2.
    settings.bRecursive = true;
    EXPECT_EQ(CountExistingBatchOutputs(settings, PosixFileLayer()), c.nExpected);
}

const Direction kEncrypt = Direction::Encrypt;
const Direction kDecrypt = Direction::Decrypt;

// In NamedFiles, x.enc matches no source's output, so only 2 of the 3 existing names count.
INSTANTIATE_TEST_SUITE_P(
    Batches, BatchOutputsTest,
    ::testing::Values(
        ExistingCase{"NothingThere", kEncrypt, {"in/a.txt", "in/b.txt"}, {}, 0},
        ExistingCase{"NamedFiles", kEncrypt, {"in/a.txt", "in/b.txt"}, {"a.txt.enc", "b.txt.enc", "x.enc"}, 2},
        ExistingCase{"DanglingLinkCounts", kEncrypt, {"in/a.txt"}, {"a.txt.enc-link"}, 1},
        ExistingCase{"InsideFolders", kEncrypt, {"in/tree"}, {"tree/c.txt.enc", "tree/deeper/d.txt.enc"}, 2},
        ExistingCase{"FolderOutputOfAnotherDirectionLeftOut", kEncrypt, {"in/tree"}, {"tree/c.txt"}, 0},
        ExistingCase{"DecryptingTakesEncAway", kDecrypt, {"in/e.enc"}, {"e"}, 1},
        // Inside a folder, a file without a trailer is skipped, not replaced.
        ExistingCase{
            "DecryptingATreeCountsEncryptedFilesOnly", kDecrypt, {"in/tree"}, {"tree/c.txt.dec", "tree/f"}, 1}),
    [](const ::testing::TestParamInfo<ExistingCase>& row) { return std::string(row.param.pszName); });

// A source is never replaced, whatever the answer: it is not asked about.
TEST(BatchOutputs, ASourceAtItsOwnOutputIsNotCounted)
{
    CTempFolder folder;
    WriteFile(folder / "a.txt", PatternBytes(10));
    WriteFile(folder / "a.txt.enc", PatternBytes(10));
    BatchSettings settings;
    settings.sources = {folder / "a.txt", folder / "a.txt.enc"};
    // The destination is the sources' own folder, so a.txt would encrypt onto a.txt.enc, which is
    // itself a source and is therefore not counted.
    settings.strFolder = folder.Path();
    settings.job.direction = Direction::Encrypt;
    EXPECT_EQ(CountExistingBatchOutputs(settings, PosixFileLayer()), 0);
}

TEST(BatchOutputs, AFolderThatCannotBeUsedHoldsNothing)
{
    CTempFolder folder;
    WriteFile(folder / "a.txt", PatternBytes(10));
    BatchSettings settings;
    settings.sources = {folder / "a.txt"};
    // The destination folder does not exist; the count is 0 rather than an error.
    settings.strFolder = folder / "missing";
    EXPECT_EQ(CountExistingBatchOutputs(settings, PosixFileLayer()), 0);
}

}  // namespace
