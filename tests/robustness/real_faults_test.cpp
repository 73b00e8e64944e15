// Faults of a real file system rather than an injected one: a destination on a
// file system that fills up, and a destination folder that goes away while the
// job writes into it. For every method and direction the job fails with the
// write message, says nothing else (no completion), leaves no output and no
// temporary file, keeps an earlier destination as it was, and never changes the
// source.

#include <gtest/gtest.h>

#include <errno.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "files/file_io.h"
#include "res/message_ids.h"
#include "tests/support/job_test_support.h"

namespace {

constexpr size_t kPlainSize = 200000;  // several chunks, far more than the small file system holds
const char kPassword[] = "real faults";
constexpr int32_t kType = 6;

// A 64 KiB tmpfs mounted on a folder of its own, for as long as the object lives.
// Mounting needs privileges that a test run may not have.
class CSmallFileSystem {
public:
    explicit CSmallFileSystem(const std::string& strMountPoint) : m_strMountPoint(strMountPoint)
    {
        mkdir(m_strMountPoint.c_str(), 0700);
        m_bMounted = mount("tmpfs", m_strMountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") == 0;
        m_nMountError = m_bMounted ? 0 : errno;
    }
    ~CSmallFileSystem()
    {
        if (m_bMounted)
            umount2(m_strMountPoint.c_str(), MNT_DETACH);
    }
    CSmallFileSystem(const CSmallFileSystem&) = delete;
    CSmallFileSystem& operator=(const CSmallFileSystem&) = delete;

    bool Mounted() const { return m_bMounted; }
    int MountError() const { return m_nMountError; }

private:
    std::string m_strMountPoint;
    bool m_bMounted = false;
    int m_nMountError = 0;
};

// Method and direction.
class RealFault : public testing::TestWithParam<std::tuple<int32_t, Direction>> {
protected:
    void SetUp() override
    {
        const auto [nMethod, direction] = GetParam();
        WriteFile(m_folder / "plain", PatternBytes(kPlainSize, 7));
        m_strSource = m_folder / "plain";
        if (direction == Direction::Decrypt) {
            CRecordingHost host;
            ASSERT_EQ(RunOneJob(MakeSettings(m_strSource, m_folder / "encrypted", kPassword, TypeIndex(kType),
                                             MethodWithNumber(nMethod), Direction::Encrypt),
                                host),
                      JobOutcome::Done);
            m_strSource = m_folder / "encrypted";
        }
        m_sourceBytes = ReadFile(m_strSource);
    }

    JobSettings Settings(const std::string& strDest) const
    {
        const auto [nMethod, direction] = GetParam();
        return MakeSettings(m_strSource, strDest, kPassword, TypeIndex(kType), MethodWithNumber(nMethod), direction);
    }

    // One message, the write failure with the system's reason; title and bar back.
    static void ExpectWriteFailure(const CRecordingHost& host, int nReason)
    {
        EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_WRITE_FAILED});
        for (const CRecordingHost::Event& event : host.Events()) {
            if (event.kind == CRecordingHost::Kind::Message) {
                EXPECT_EQ(event.strText, SystemReason(nReason));
            }
            EXPECT_NE(event.kind, CRecordingHost::Kind::Open);
        }
        EXPECT_FALSE(host.ProgressValues().empty());
        EXPECT_EQ(host.Events().back().kind, CRecordingHost::Kind::Ended);
    }

    CTempFolder m_folder;
    std::string m_strSource;
    Bytes m_sourceBytes;
};

TEST_P(RealFault, FullFileSystemFailsTheJobAndKeepsTheEarlierDestination)
{
    const std::string strMountPoint = m_folder / "small";
    CSmallFileSystem fileSystem(strMountPoint);
    CRecordingHost host;
    if (!fileSystem.Mounted()) {
        // No tmpfs to fill: a device that is always full fails the same write.
        std::cout << "[ INFO     ] cannot mount a tmpfs (" << SystemReason(fileSystem.MountError())
                  << "); the destination is /dev/full\n";
        EXPECT_EQ(RunOneJob(Settings("/dev/full"), host), JobOutcome::Failed);
        ExpectWriteFailure(host, ENOSPC);
        EXPECT_EQ(ReadFile(m_strSource), m_sourceBytes);
        return;
    }
    const std::string strDest = strMountPoint + "/out";
    WriteFile(strDest, {'e', 'a', 'r', 'l', 'i', 'e', 'r'});

    EXPECT_EQ(RunOneJob(Settings(strDest), host), JobOutcome::Failed);
    ExpectWriteFailure(host, ENOSPC);
    EXPECT_EQ(ReadFile(strDest), (Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(strMountPoint))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"out"}) << "no temporary file is left";
    EXPECT_EQ(ReadFile(m_strSource), m_sourceBytes);
}

// Removes the destination's folder, with the job's temporary file in it, at the
// first progress shown between start and end.
class CFolderRemovingHost final : public CRecordingHost {
public:
    explicit CFolderRemovingHost(std::string strFolder) : m_strFolder(std::move(strFolder)) {}

    void SetProgress(int nPercent) override
    {
        CRecordingHost::SetProgress(nPercent);
        if (nPercent > 0 && nPercent < 100 && !m_bRemoved) {
            m_bRemoved = true;
            m_nRemovedEntries = std::filesystem::remove_all(m_strFolder);
        }
    }

    bool m_bRemoved = false;
    std::uintmax_t m_nRemovedEntries = 0;

private:
    std::string m_strFolder;
};

TEST_P(RealFault, DestinationFolderThatDisappearsFailsTheJob)
{
    const std::string strFolder = m_folder / "outputs";
    ASSERT_EQ(mkdir(strFolder.c_str(), 0755), 0);
    CFolderRemovingHost host(strFolder);
    EXPECT_EQ(RunOneJob(Settings(strFolder + "/out"), host), JobOutcome::Failed);
    ASSERT_TRUE(host.m_bRemoved) << "the job showed no progress on the way";
    // The folder, and the partial output only where the file system cannot keep it
    // unnamed until it is complete.
    EXPECT_GE(host.m_nRemovedEntries, 1u);
    EXPECT_LE(host.m_nRemovedEntries, 2u);
    ExpectWriteFailure(host, ENOENT);
    EXPECT_FALSE(PathExists(strFolder)) << "the job made the folder again";
    EXPECT_EQ(ReadFile(m_strSource), m_sourceBytes);
}

std::string RealFaultName(const testing::TestParamInfo<std::tuple<int32_t, Direction>>& param)
{
    return "Method" + std::to_string(std::get<0>(param.param)) +
           (std::get<1>(param.param) == Direction::Encrypt ? "Encrypt" : "Decrypt");
}

INSTANTIATE_TEST_SUITE_P(MethodsAndDirections, RealFault,
                         testing::Combine(testing::Values(0, 1, 2),
                                          testing::Values(Direction::Encrypt, Direction::Decrypt)),
                         RealFaultName);

}  // namespace
