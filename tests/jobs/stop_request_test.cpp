// A stop request ends a running job at its next write: no message, nothing written
// after it, no destination left and an earlier one intact, for every method and
// both directions; a request made before the job starts ends it before any output.

#include <gtest/gtest.h>

#include <tuple>

#include "tests/support/job_test_support.h"

namespace {

constexpr size_t kPlainSize = 200000;  // several chunks for every method
const char kPassword[] = "stop me";

// Asks its job to stop once the shown percentage has reached a threshold.
class CStoppingHost final : public CRecordingHost {
public:
    explicit CStoppingHost(int nStopAtPercent) : m_nStopAtPercent(nStopAtPercent) {}
    void SetProgress(int nPercent) override
    {
        CRecordingHost::SetProgress(nPercent);
        if (nPercent >= m_nStopAtPercent)
            m_stop.Request();
    }
    const CStopRequest* StopRequest() const override { return &m_stop; }
    void RequestNow() { m_stop.Request(); }

private:
    int m_nStopAtPercent;
    CStopRequest m_stop;
};

class StopRequest : public testing::TestWithParam<std::tuple<int32_t, Direction, int>> {};

TEST_P(StopRequest, EndsTheJobAndKeepsTheEarlierDestination)
{
    const auto [nMethod, direction, nStopAtPercent] = GetParam();
    CTempFolder folder;
    std::string strSource = folder / "plain";
    WriteFile(strSource, PatternBytes(kPlainSize));
    if (direction == Direction::Decrypt) {
        CRecordingHost host;
        ASSERT_EQ(RunOneJob(MakeSettings(strSource, folder / "enc", kPassword, TypeIndex(4), MethodWithNumber(nMethod),
                                         Direction::Encrypt),
                            host),
                  JobOutcome::Done);
        strSource = folder / "enc";
    }
    const Bytes source = ReadFile(strSource);
    const Bytes earlier = {'o', 'l', 'd'};
    WriteFile(folder / "out", earlier);

    CStoppingHost host(nStopAtPercent);
    if (nStopAtPercent == 0)
        host.RequestNow();
    EXPECT_EQ(RunOneJob(MakeSettings(strSource, folder / "out", kPassword, TypeIndex(4), MethodWithNumber(nMethod),
                                     direction),
                        host),
              JobOutcome::Stopped);
    EXPECT_TRUE(host.MessageIds().empty());
    EXPECT_EQ(ReadFile(folder / "out"), earlier);
    EXPECT_EQ(ReadFile(strSource), source);
    EXPECT_EQ(folder.Entries().size(), direction == Direction::Decrypt ? 3u : 2u) << "a partial output was left behind";
    EXPECT_FALSE(host.ShowsProgress());
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, StopRequest,
                         testing::Combine(testing::Values(0, 1, 2),
                                          testing::Values(Direction::Encrypt, Direction::Decrypt),
                                          testing::Values(0, 30)));

}  // namespace
