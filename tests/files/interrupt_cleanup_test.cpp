// The programs' signal handling, in a child process: a job killed mid-way by
// SIGINT, SIGTERM or SIGHUP leaves no partial output even where it has a name (a
// file system without unnamed files), and the process ends by that signal; a
// signal ignored before start-up (nohup) stays ignored; a write past the file
// size limit fails the job instead of killing the process. And the handler's
// removal of a new output's own name, which spares another program's file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/interrupt_cleanup.h"
#include "files/part_names.h"
#include "res/message_ids.h"
#include "testkit/faulty_file_layer.h"
#include "tests/support/job_test_support.h"

namespace {

constexpr size_t kPlainSize = 300000;  // several chunks of every method
const char kPassword[] = "signals";

// Raises the signal (0: none) at the job's first shown percentage beyond 30.
class CRaisingHost final : public CRecordingHost {
public:
    explicit CRaisingHost(int nSignal) : m_nSignal(nSignal) {}
    void SetProgress(int nPercent) override
    {
        CRecordingHost::SetProgress(nPercent);
        if (nPercent > 30 && !m_bRaised && m_nSignal != 0) {
            m_bRaised = true;
            raise(m_nSignal);
        }
    }

private:
    int m_nSignal;
    bool m_bRaised = false;
};

enum class Before { Nothing, IgnoreTheSignal, LimitFileSize };

// Runs the job in a child process; returns its wait status. The child exits 0
// when the job ended as bExpectDone says (and, for a job that fails, with EFBIG).
int RunJobInChild(const JobSettings& settings, int nSignal, Before before, bool bExpectDone)
{
    const pid_t nChild = fork();
    if (nChild != 0) {
        int nStatus = 0;
        waitpid(nChild, &nStatus, 0);
        return nStatus;
    }
    // The test runner may itself have been started under nohup: the child starts
    // from the default disposition unless the case is the one that ignores it.
    if (nSignal != 0)
        signal(nSignal, before == Before::IgnoreTheSignal ? SIG_IGN : SIG_DFL);
    if (before == Before::LimitFileSize) {
        const rlimit limit{65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    InstallInterruptCleanup();
    CFaultyFileLayer layer;
    layer.bNoUnnamedFiles = true;
    CRaisingHost host(nSignal);
    const JobOutcome outcome = RunOneJob(settings, host, layer);
    const CRecordingHost::Event* pMessage = host.FirstMessage();
    const bool bAsExpected = bExpectDone ? outcome == JobOutcome::Done
                                         : outcome == JobOutcome::Failed && pMessage != nullptr &&
                                               pMessage->nValue == MSG_WRITE_FAILED && pMessage->nError == EFBIG;
    _exit(bAsExpected ? 0 : 1);
}

class InterruptCleanup : public testing::TestWithParam<std::tuple<int, int32_t>> {
protected:
    void SetUp() override
    {
        WriteFile(m_folder / "plain", PatternBytes(kPlainSize));
        WriteFile(Dest(), m_earlier);
    }

    std::string Dest() const { return m_folder / "out"; }
    JobSettings Settings(int32_t nMethod) const
    {
        return MakeSettings(m_folder / "plain", Dest(), kPassword, TypeIndex(3), MethodWithNumber(nMethod),
                            Direction::Encrypt);
    }

    CTempFolder m_folder;
    const Bytes m_earlier = {'o', 'l', 'd'};
    const std::vector<std::string> m_entries = {"out", "plain"};
};

TEST_P(InterruptCleanup, RemovesTheNamedPartialOutputAndEndsByTheSignal)
{
    const auto [nSignal, nMethod] = GetParam();
    const int nStatus = RunJobInChild(Settings(nMethod), nSignal, Before::Nothing, false);
    ASSERT_TRUE(WIFSIGNALED(nStatus)) << "status " << nStatus;
    EXPECT_EQ(WTERMSIG(nStatus), nSignal);
    EXPECT_EQ(m_folder.Entries(), m_entries);
    EXPECT_EQ(ReadFile(Dest()), m_earlier);
}

TEST_P(InterruptCleanup, SignalIgnoredBeforeStartStaysIgnored)
{
    const auto [nSignal, nMethod] = GetParam();
    const int nStatus = RunJobInChild(Settings(nMethod), nSignal, Before::IgnoreTheSignal, true);
    ASSERT_TRUE(WIFEXITED(nStatus)) << "status " << nStatus;
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "the job did not complete";
    EXPECT_EQ(m_folder.Entries(), m_entries);
    EXPECT_GT(ReadFile(Dest()).size(), kPlainSize);
}

std::string InterruptName(const testing::TestParamInfo<std::tuple<int, int32_t>>& param)
{
    return std::string(sigabbrev_np(std::get<0>(param.param))) + "Method" + std::to_string(std::get<1>(param.param));
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptCleanup,
                         testing::Combine(testing::Values(SIGINT, SIGTERM, SIGHUP), testing::Values(0, 2)),
                         InterruptName);

TEST(FileSizeLimit, FailsTheJobWithTheReasonAndLeavesNothing)
{
    CTempFolder folder;
    WriteFile(folder / "plain", PatternBytes(kPlainSize));
    const int nStatus = RunJobInChild(
        MakeSettings(folder / "plain", folder / "out", kPassword, TypeIndex(0), Method::Lfsr, Direction::Encrypt), 0,
        Before::LimitFileSize, false);
    ASSERT_TRUE(WIFEXITED(nStatus)) << "status " << nStatus;
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "the job did not fail with EFBIG";
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"plain"});
}

// A new output's own name is registered from just before it is given until the
// job is done; another program may put a file of its own there meanwhile, which an
// interrupt must leave be.
TEST(OutputNameOnInterrupt, GoesOnlyWhileItNamesTheOutput)
{
    for (const bool bTakenOver : {false, true}) {
        CTempFolder folder;
        WriteFile(folder / "out", {'n', 'e', 'w'});
        struct stat output {};
        ASSERT_EQ(stat((folder / "out").c_str(), &output), 0);
        const int nFolder = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(nFolder, 0);
        const int nRegistration = RegisterOutputName(nFolder, "out", output.st_dev, output.st_ino);
        if (bTakenOver) {
            WriteFile(folder / "theirs", {'t'});
            ASSERT_EQ(rename((folder / "theirs").c_str(), (folder / "out").c_str()), 0);
        }
        RemoveRegisteredPartNames();
        UnregisterPartName(nRegistration);
        close(nFolder);
        EXPECT_EQ(PathExists(folder / "out"), bTakenOver) << (bTakenOver ? "their file went" : "the output stayed");
    }
}

}  // namespace
