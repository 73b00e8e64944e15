// Many starts at once on one busy flag: exactly one job runs; every other start
// returns Busy without a word to its host and without touching any file.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/job_test_support.h"

namespace {

constexpr int kStarts = 8;
constexpr int kRounds = 25;

// The job that wins holds still at its first host call (its progress starts just
// after the flag was claimed) until every other start has returned, so that all of
// them meet a running job. Two winners would both wait out the timeout and fail.
class CGateHost final : public CRecordingHost {
public:
    CGateHost(const std::atomic<int>& nReturned, int nOthers) : m_nReturned(nReturned), m_nOthers(nOthers) {}

    void ProgressStarted() override
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_nReturned.load() < m_nOthers && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        CRecordingHost::ProgressStarted();
    }

private:
    const std::atomic<int>& m_nReturned;
    int m_nOthers;
};

class BusyRace : public testing::TestWithParam<int32_t> {};

TEST_P(BusyRace, ExactlyOneOfManyStartsRuns)
{
    const int32_t nMethod = GetParam();
    CTempFolder folder;
    const Bytes plain = PatternBytes(40000);
    WriteFile(folder / "plain", plain);

    for (int nRound = 0; nRound < kRounds; ++nRound) {
        std::atomic<bool> bBusy{false};
        std::atomic<int> nReturned{0};
        std::latch start(kStarts);
        std::vector<std::unique_ptr<CGateHost>> hosts;
        std::vector<JobOutcome> outcomes(kStarts, JobOutcome::Done);
        std::vector<std::thread> threads;
        for (int k = 0; k < kStarts; ++k)
            hosts.push_back(std::make_unique<CGateHost>(nReturned, kStarts - 1));
        for (int k = 0; k < kStarts; ++k) {
            threads.emplace_back([&, k] {
                const JobSettings settings = MakeSettings(folder / "plain", folder / ("out" + std::to_string(k)), "pw",
                                                          TypeIndex(3), MethodWithNumber(nMethod), Direction::Encrypt);
                start.arrive_and_wait();
                outcomes[k] = RunJob(settings, *hosts[k], PosixFileLayer(), bBusy);
                ++nReturned;
            });
        }
        for (std::thread& thread : threads)
            thread.join();

        int nDone = 0;
        for (int k = 0; k < kStarts; ++k) {
            const bool bRan = outcomes[k] == JobOutcome::Done;
            nDone += bRan ? 1 : 0;
            EXPECT_TRUE(bRan || outcomes[k] == JobOutcome::Busy);
            EXPECT_EQ(PathExists(folder / ("out" + std::to_string(k))), bRan);
            if (!bRan) {
                EXPECT_TRUE(hosts[k]->Events().empty()) << "a turned-away start said something";
            }
            std::remove((folder / ("out" + std::to_string(k))).c_str());
        }
        EXPECT_EQ(nDone, 1) << "round " << nRound;
        EXPECT_FALSE(bBusy.load());
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"plain"}) << "no temporary file is left";
        if (HasFailure())
            break;
    }
    EXPECT_EQ(ReadFile(folder / "plain"), plain);
}

INSTANTIATE_TEST_SUITE_P(Methods, BusyRace, testing::Values(0, 1, 2), [](const testing::TestParamInfo<int32_t>& param) {
    return "Method" + std::to_string(param.param);
});

}  // namespace
