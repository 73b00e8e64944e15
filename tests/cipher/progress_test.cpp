/*
 * Checks the progress helpers that act on a ProgressState, then the two cipher engines that report
 * through m_progress. RecordingReceiver keeps every percentage it is sent. ReportProgress reports
 * only at positions that are multiples of nStep, with the percentage rounded half up, and it skips
 * a value equal to nLastPercent. NextReportPosition finds the next position to report. The
 * SegmentedLoop cases require each engine to send the same percentages as a loop calling
 * ReportProgress once per byte, and to produce the same bytes as a run with no reporting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "cipher/block_keystream_cipher.h"
#include "cipher/lfsr_cipher.h"
#include "cipher/progress.h"

namespace {

class RecordingReceiver : public IProgressReceiver {
public:
    void OnProgressPercent(int32_t nPercent) override { percents.push_back(nPercent); }
    std::vector<int32_t> percents;
};

ProgressState MakeState(IProgressReceiver* pReceiver, int64_t nTotal, int64_t nDone, int64_t nStep)
{
    ProgressState state;
    state.pReceiver = pReceiver;
    state.nTotal = nTotal;
    state.nDone = nDone;
    state.nStep = nStep;
    return state;
}

TEST(ReportProgress, WithoutReceiverReportsNothing)
{
    ProgressState state = MakeState(nullptr, 100, 0, 1);
    for (int64_t nPosition = 0; nPosition < 100; ++nPosition)
        ReportProgress(state, nPosition);
    // With no receiver, nLastPercent stays at its starting value of -1.
    EXPECT_EQ(state.nLastPercent, -1);
}

struct ReportCase {
    int64_t nTotal;
    int64_t nStep;
    int64_t nFirst;
    int64_t nLast;
    std::vector<int32_t> expected;
};

class ReportProgressSequence : public ::testing::TestWithParam<ReportCase> {};

// Positions run from nFirst to nLast inclusive, and nDone is 0, so each percentage is the
// position's share of nTotal.
TEST_P(ReportProgressSequence, ReportsRoundedPercentagesAtStepMultiplesWithoutRepeats)
{
    const ReportCase& c = GetParam();
    RecordingReceiver receiver;
    ProgressState state = MakeState(&receiver, c.nTotal, 0, c.nStep);
    for (int64_t nPosition = c.nFirst; nPosition <= c.nLast; ++nPosition)
        ReportProgress(state, nPosition);
    EXPECT_EQ(receiver.percents, c.expected);
}

// Worked case {1000, 2, 990, 999}: positions 990 and 992 round to 99, but the repeat is skipped.
// Position 996 is 99.6 % and rounds to 100; 998 repeats 100. For {100000, 1}, position 500 is
// exactly 0.5 % and rounds up to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportProgressSequence,
    ::testing::Values(ReportCase{7, 1, 0, 6, {0, 14, 29, 43, 57, 71, 86}},  // rounds half up
                      ReportCase{1000, 250, 0, 999, {0, 25, 50, 75}},       // only at step multiples
                      ReportCase{100000, 1, 0, 999, {0, 1}},                // an unchanged percentage is not repeated
                      ReportCase{1000, 2, 990, 999, {99, 100}},             // from 99.5 % on, rounding shows 100
                      ReportCase{1000, 300, 1, 299, {}}));                  // no multiple of the step in range

// Each ProgressState keeps its own last percentage. The second object starts again at -1, so it
// repeats the 0 that the first object already sent.
TEST(ReportProgress, ANewObjectReportsItsFirstPositionAgain)
{
    RecordingReceiver receiver;
    ProgressState first = MakeState(&receiver, 10000, 0, 1);
    for (int64_t nPosition = 10; nPosition < 14; ++nPosition)
        ReportProgress(first, nPosition);
    ProgressState second = MakeState(&receiver, 10000, 14, 1);
    for (int64_t nPosition = 14; nPosition < 18; ++nPosition)
        ReportProgress(second, nPosition);
    EXPECT_EQ(receiver.percents, (std::vector<int32_t>{0, 0}));
}

// Returns the smallest multiple of nStep at or after the position. A negative position gives 0.
// Since 2^40 leaves remainder 1 when divided by 3, the next multiple of 3 is 2^40 + 2.
TEST(NextReportPosition, FindsTheFirstStepMultipleAtOrAfterThePosition)
{
    const struct {
        int64_t nStep, nPosition, nExpected;
    } cases[] = {
        {1, 5, 5},
        {10, 0, 0},
        {10, 1, 10},
        {10, 10, 10},
        {10, 11, 20},
        {7, -3, 0},
        {3, INT64_C(1) << 40, (INT64_C(1) << 40) + 2},
    };
    for (const auto& c : cases) {
        const ProgressState state = MakeState(nullptr, 100, 0, c.nStep);
        EXPECT_EQ(NextReportPosition(state, c.nPosition), c.nExpected)
            << "step " << c.nStep << " position " << c.nPosition;
    }
}

// The engines skip ahead to the next reporting position instead of testing every
// byte; what a receiver sees, and the bytes produced, must not change.
using EngineRun = std::function<void(const ProgressState&, unsigned char*, int32_t)>;

struct Engine {
    const char* pszName;
    EngineRun run;
};

// Each engine copies the state into m_progress before Process, which runs nLength bytes starting
// from nDone.
const Engine kEngines[] = {
    {"Lfsr",
     [](const ProgressState& state, unsigned char* pData, int32_t nLength) {
         CLfsrCipher cipher;
         cipher.m_progress = state;
         cipher.Process("progress", pData, nLength, 5);
     }},
    {"BlockKeystream",
     [](const ProgressState& state, unsigned char* pData, int32_t nLength) {
         // Type -1 gives the 64-byte block, so block rotations fall inside the segments.
         CBlockKeystreamCipher cipher(reinterpret_cast<const unsigned char*>("progress"), 8, -1);
         cipher.m_progress = state;
         cipher.Process(pData, nLength);
     }},
};

struct SegmentCase {
    int64_t nTotal;
    int64_t nDone;
    int64_t nStep;
    int32_t nLength;
};

class SegmentedLoop : public ::testing::TestWithParam<std::tuple<Engine, SegmentCase>> {};

TEST_P(SegmentedLoop, ReportsAndBytesEqualAPerByteLoop)
{
    // perByte records what a call to ReportProgress at every absolute position from nDone onward
    // would report. The engine must match it exactly.
    const auto& [engine, c] = GetParam();

    RecordingReceiver perByte;
    ProgressState naive = MakeState(&perByte, c.nTotal, c.nDone, c.nStep);
    for (int32_t i = 0; i < c.nLength; ++i)
        ReportProgress(naive, c.nDone + i);

    RecordingReceiver segmented;
    std::vector<unsigned char> reported(static_cast<size_t>(c.nLength), 0);
    engine.run(MakeState(&segmented, c.nTotal, c.nDone, c.nStep), reported.data(), c.nLength);
    std::vector<unsigned char> silent(static_cast<size_t>(c.nLength), 0);
    // A default ProgressState gives the bytes of a run without reporting. Reporting must not
    // change the output.
    engine.run(ProgressState{}, silent.data(), c.nLength);

    EXPECT_EQ(segmented.percents, perByte.percents);
    EXPECT_EQ(reported, silent);
}

// Combine runs every engine on every segment case. For {10, 0, 100, 10}, position 0 is the only
// multiple of 100 in range, so both sides report just 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentedLoop,
    ::testing::Combine(::testing::ValuesIn(kEngines),
                       ::testing::Values(SegmentCase{300, 0, 1, 300},               // every byte reports
                                         SegmentCase{3000000, 32767, 6000, 32767},  // a job's second chunk
                                         SegmentCase{50000, 49000, 7, 1000},  // the chunk starts between multiples
                                         SegmentCase{10, 0, 100, 10},         // step longer than the chunk
                                         SegmentCase{1000, 0, 2, 0})),        // nothing to do
    [](const auto& paramInfo) {
        // Names are the engine name and the combination's index, because a SegmentCase has no name
        // of its own.
        return std::string(std::get<0>(paramInfo.param).pszName) + "_" + std::to_string(paramInfo.index);
    });

}  // namespace
