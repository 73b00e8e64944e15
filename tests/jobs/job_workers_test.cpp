// Method 2 gives its chunks to worker threads. Every way a job ends while they are
// busy (a stop request, a failed write, a failed read, an exception) must end it
// exactly as before, with its message, no output left and nothing written after a
// stop, and leave no thread of the job behind.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "files/destination_file.h"
#include "files/file_layer.h"
#include "pipeline/worker_pool.h"
#include "res/message_ids.h"
#include "testkit/faulty_file_layer.h"
#include "tests/support/job_test_support.h"

namespace {

constexpr size_t kChunk = 32768;
constexpr size_t kPlainSize = 300 * kChunk + 77;  // many batches of chunks in flight

// Asks its job to stop once the shown percentage has reached a threshold, and
// remembers how many writes the file layer had seen by then.
class CStoppingHost final : public CRecordingHost {
public:
    // The host keeps a reference to the layer, so the layer must outlive it; the test declares the
    // layer first.
    CStoppingHost(const CFaultyFileLayer& layer, int nStopAtPercent) : m_layer(layer), m_nStopAtPercent(nStopAtPercent)
    {
    }
    // The base records the percentage before any stop is requested, so the percentage that
    // triggered the stop still shows among the reported values.
    void SetProgress(int nPercent) override
    {
        CRecordingHost::SetProgress(nPercent);
        // The Requested() check makes only the first crossing count, so later percentages cannot
        // overwrite the write count taken at the stop.
        if (nPercent >= m_nStopAtPercent && !m_stop.Requested()) {
            m_nWritesAtStop = m_layer.nWrites;
            m_stop.Request();
        }
    }
    // The job receives this host's own request object, so the Request() call in SetProgress is
    // what the job sees.
    const CStopRequest* StopRequest() const override { return &m_stop; }
    int WritesAtStop() const { return m_nWritesAtStop; }

private:
    const CFaultyFileLayer& m_layer;
    int m_nStopAtPercent;
    CStopRequest m_stop;
    // -1 means no stop was ever requested; the check after the run relies on it.
    int m_nWritesAtStop = -1;
};

enum class Ending { Stop, WriteFails, ReadFails, ReadThrows };

// A row holds the outcome and message ids the job must report for one way of ending; a stop
// reports no message at all.
struct EndingCase {
    const char* pszName;
    Ending ending;
    JobOutcome outcome;
    std::vector<int> messages;
};

const EndingCase kEndings[] = {
    {"Stop", Ending::Stop, JobOutcome::Stopped, {}},
    {"WriteFails", Ending::WriteFails, JobOutcome::Failed, {MSG_WRITE_FAILED}},
    {"ReadFails", Ending::ReadFails, JobOutcome::Failed, {MSG_READ_FAILED}},
    {"ReadThrows", Ending::ReadThrows, JobOutcome::Failed, {MSG_JOB_BROKE_OFF}},
};

// Each instance gets one ending row, a direction and a worker count.
class JobWorkersEnding : public testing::TestWithParam<std::tuple<EndingCase, Direction, int>> {};

TEST_P(JobWorkersEnding, EndsTheJobAsBeforeAndLeavesNoThreadBehind)
{
    const auto& [row, direction, nThreads] = GetParam();
    // The worker count is set through the environment while `threads` lives, so the job reads it
    // at run time.
    const CScopedEnvironment threads(kJobThreadsVariable, std::to_string(nThreads).c_str());
    CTempFolder folder;
    std::string strSource = folder / "plain";
    WriteFile(strSource, PatternBytes(kPlainSize));
    // Decryption needs an encrypted source, so a fault-free job first encrypts with the same
    // password, type and method, and that file becomes the source; the folder then holds three
    // entries instead of two.
    if (direction == Direction::Decrypt) {
        CRecordingHost host;
        ASSERT_EQ(
            RunOneJob(MakeSettings(strSource, folder / "enc", "pw", TypeIndex(5), Method::Blowfish, Direction::Encrypt),
                      host),
            JobOutcome::Done);
        strSource = folder / "enc";
    }
    // The destination already holds "old"; after a stop or failure it must still read exactly
    // that, so an ended job must not replace it.
    const Bytes earlier = {'o', 'l', 'd'};
    WriteFile(folder / "out", earlier);
    // The snapshot is taken after the set-up encryption, so only threads started by the job under
    // test can count against it.
    const std::set<std::string> threadsBefore = ThreadsOfProcess();

    CFaultyFileLayer layer;
    switch (row.ending) {
    case Ending::Stop: break;
    // Some 120 chunks into the output, in the staged pieces it is written in.
    case Ending::WriteFails: layer.nFailWriteAt = static_cast<int>(120 * kChunk / CDestinationFile::kStageSize); break;
    case Ending::ReadFails: layer.nFailChunkReadAt = 200; break;
    case Ending::ReadThrows:
        // Throwing instead of returning a failure must end the job with the broke-off message
        // rather than the read-failed one.
        layer.nFailChunkReadAt = 150;
        layer.bThrowOnRead = true;
        break;
    }
    // A threshold of 101 is never reached by percentages up to 100, so the host requests no stop
    // in the failure cases.
    CStoppingHost host(layer, row.ending == Ending::Stop ? 40 : 101);
    EXPECT_EQ(RunOneJob(MakeSettings(strSource, folder / "out", "pw", TypeIndex(5), Method::Blowfish, direction), host,
                        layer),
              row.outcome);
    EXPECT_EQ(host.MessageIds(), row.messages);
    EXPECT_EQ(ReadFile(folder / "out"), earlier);
    EXPECT_EQ(folder.Entries().size(), direction == Direction::Decrypt ? 3u : 2u) << "a partial output was left behind";
    EXPECT_EQ(ThreadsStartedSince(threadsBefore), 0) << "a thread of the job is still running";
    if (row.ending == Ending::Stop) {
        ASSERT_GE(host.WritesAtStop(), 0) << "the job ended before it was asked to stop";
        // The write count must not grow between the stop request and the job's end.
        EXPECT_EQ(layer.nWrites, host.WritesAtStop()) << "written after the stop request";
    }
}

// There are 4 endings × 2 directions × 2 worker counts, which gives 16 tests with names such as
// "ReadThrows_Decrypt_3workers".
INSTANTIATE_TEST_SUITE_P(EveryEnding, JobWorkersEnding,
                         testing::Combine(testing::ValuesIn(kEndings),
                                          testing::Values(Direction::Encrypt, Direction::Decrypt),
                                          testing::Values(1, 3)),
                         [](const auto& paramInfo) {
                             return std::string(std::get<0>(paramInfo.param).pszName) +
                                    (std::get<1>(paramInfo.param) == Direction::Encrypt ? "_Encrypt_" : "_Decrypt_") +
                                    std::to_string(std::get<2>(paramInfo.param)) + "workers";
                         });

TEST(JobWorkerCount, FollowsTheProcessorsAndTheVariableWithinItsBounds)
{
    struct Case {
        const char* pszRequest;
        int nProcessors;
        int nExpected;
    };
    // With no request, the processor count is used, clamped to between 1 and kMaxJobWorkers, so 0
    // processors give 1. A numeric request can exceed the processors ("3" with 2 gives 3) but is
    // capped at kMaxJobWorkers. Zero, negative, non-numeric, trailing-garbage and overflowing
    // requests give 1. An empty string counts as unset.
    const Case cases[] = {
        {nullptr, 2, 2},
        {nullptr, 1, 1},
        {nullptr, 64, kMaxJobWorkers},
        {nullptr, 0, 1},
        {"1", 8, 1},
        {"3", 2, 3},
        {"99", 2, kMaxJobWorkers},
        {"0", 2, 1},
        {"-2", 2, 1},
        {"two", 2, 1},
        {"2x", 2, 1},
        {"", 2, 2},
        {"99999999999999999999", 2, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JobWorkerCount(c.pszRequest, c.nProcessors), c.nExpected)
            << "\"" << (c.pszRequest ? c.pszRequest : "(unset)") << "\" with " << c.nProcessors << " processors";
}

}  // namespace
