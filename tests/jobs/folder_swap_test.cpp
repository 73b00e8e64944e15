// Someone who may rename the destination's folder (the owner of a sticky folder
// above it) swaps it for a link to a folder of their own while jobs write into it:
// every output lands in the folder opened when the job (or the batch, which opens
// its folder once for all its jobs) started, and the other folder gets nothing.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "files/destination_folder.h"
#include "files/file_layer.h"
#include "testkit/faulty_file_layer.h"
#include "tests/support/job_test_support.h"

namespace {

const char kPassword[] = "swapped";

struct SwapCase {
    const char* pszName;
    bool bBatch;  // two jobs in a folder opened for both; else one job that opens its own
    bool bUnnamedFiles;
};

const SwapCase kSwaps[] = {
    {"OneJobUnnamedOutput", false, true},
    {"OneJobNamedPart", false, false},
    {"BatchUnnamedOutputs", true, true},
    {"BatchNamedParts", true, false},
};

class FolderSwap : public testing::TestWithParam<SwapCase> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mkdir(Out().c_str(), 0700), 0);
        ASSERT_EQ(mkdir(Theirs().c_str(), 0777), 0);
        for (const char* pszName : {"a", "b"})
            WriteFile(m_root / pszName, PatternBytes(70001, pszName[0]));
    }

    std::string Out() const { return m_root / "out"; }
    std::string Theirs() const { return m_root / "theirs"; }
    std::string Away() const { return m_root / "out.away"; }

    // The swap: the folder's path now leads to theirs.
    void Swap()
    {
        ASSERT_EQ(rename(Out().c_str(), Away().c_str()), 0);
        ASSERT_EQ(symlink(Theirs().c_str(), Out().c_str()), 0);
        m_bSwapped = true;
    }

    JobSettings SettingsFor(const std::string& strName, const std::string& strFolder) const
    {
        return MakeSettings(m_root / strName, strFolder + "/" + strName + ".enc", kPassword, TypeIndex(4),
                            Method::BlockKeystream, Direction::Encrypt);
    }

    CTempFolder m_root;
    bool m_bSwapped = false;
};

TEST_P(FolderSwap, EveryOutputLandsInTheFolderOpenedAtTheStart)
{
    const SwapCase& row = GetParam();
    CTempFolder reference;
    std::vector<std::string> names = {"a"};
    if (row.bBatch)
        names.push_back("b");
    for (const std::string& strName : names) {
        CRecordingHost host;
        ASSERT_EQ(RunOneJob(SettingsFor(strName, reference.Path()), host), JobOutcome::Done);
    }

    const int nFolder = row.bBatch ? OpenDestinationFolder(PosixFileLayer(), AT_FDCWD, Out()) : -1;
    CFaultyFileLayer layer;
    layer.bNoUnnamedFiles = !row.bUnnamedFiles;
    // At the first naming of the first output: an unnamed one before its link, a
    // named part before its rename; the batch's second job starts after it.
    layer.beforeNaming = [&] {
        if (!m_bSwapped)
            Swap();
    };
    for (const std::string& strName : names) {
        JobSettings settings = SettingsFor(strName, Out());
        settings.nDestFolder = nFolder;
        CRecordingHost host;
        EXPECT_EQ(RunOneJob(settings, host, layer), JobOutcome::Done) << strName;
    }
    if (nFolder >= 0)
        close(nFolder);

    ASSERT_TRUE(m_bSwapped);
    EXPECT_EQ(FolderEntries(Theirs()), std::vector<std::string>{}) << "their folder received an output";
    EXPECT_EQ(FolderEntries(Away()), FolderEntries(reference.Path()));
    for (const std::string& strName : names)
        EXPECT_EQ(ReadFile(Away() + "/" + strName + ".enc"), ReadFile(reference / (strName + ".enc"))) << strName;
}

INSTANTIATE_TEST_SUITE_P(Swaps, FolderSwap, testing::ValuesIn(kSwaps),
                         [](const testing::TestParamInfo<SwapCase>& param) { return param.param.pszName; });

}  // namespace
