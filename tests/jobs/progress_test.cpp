// What a running job reports: its start, each change of the percentage, and its
// end once the job has said it is done.

#include <gtest/gtest.h>

#include <algorithm>

#include "res/message_ids.h"
#include "tests/support/job_test_support.h"

namespace {

using Kind = CRecordingHost::Kind;

class Progress : public testing::Test {
protected:
    // The source is rewritten on each call. For decryption it is first encrypted with the same
    // settings, and that run's host is discarded, so the returned events come from the measured
    // job alone.
    CRecordingHost Run(size_t nPlain, int32_t nMethod, Direction direction)
    {
        WriteFile(m_folder / "plain", PatternBytes(nPlain));
        std::string strSource = m_folder / "plain";
        if (direction == Direction::Decrypt) {
            CRecordingHost host;
            EXPECT_EQ(RunOneJob(MakeSettings(strSource, m_folder / "enc", "pw", TypeIndex(0), MethodWithNumber(nMethod),
                                             Direction::Encrypt),
                                host),
                      JobOutcome::Done);
            strSource = m_folder / "enc";
        }
        CRecordingHost host;
        EXPECT_EQ(RunOneJob(MakeSettings(strSource, m_folder / "out", "pw", TypeIndex(0), MethodWithNumber(nMethod),
                                         direction),
                            host),
                  JobOutcome::Done);
        return host;
    }

    CTempFolder m_folder;
};

// The start, then only percentages; the end: completion, then the end of progress.
void ExpectReportsEachChangeAndEnds(const CRecordingHost& host)
{
    const auto& events = host.Events();
    // Three events are the minimum: start, completion message and end, which is what an empty
    // source produces with no percentages.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, Kind::Started);
    const size_t nEnd = events.size();
    // Everything strictly between the first event and the last two must be a percentage.
    for (size_t k = 1; k + 2 < nEnd; ++k) {
        ASSERT_EQ(events[k].kind, Kind::Progress) << "event " << k;
    }
    EXPECT_EQ(events[nEnd - 2].kind, Kind::Message);
    EXPECT_EQ(events[nEnd - 2].nValue, MSG_JOB_DONE);
    EXPECT_EQ(events[nEnd - 2].icon, MessageIcon::Exclamation);
    EXPECT_EQ(events[nEnd - 1].kind, Kind::Ended);
}

class KeystreamProgress : public Progress, public testing::WithParamInterface<int32_t> {};

TEST_P(KeystreamProgress, RisesFromZeroAndRestartsPerChunk)
{
    const CRecordingHost host = Run(70001, GetParam(), Direction::Encrypt);
    ExpectReportsEachChangeAndEnds(host);
    // Methods 0 and 1 report percentages from their keystream engines, unlike method 2's
    // once-per-chunk reports.
    const std::vector<int> values = host.ProgressValues();
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 0);
    // is_sorted accepts equal neighbours, which the repeated 47 checked below needs.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_LE(values.back(), 100);
    // The second chunk's engine reports its first position although 47 was shown last.
    EXPECT_EQ(std::count(values.begin(), values.end(), 47), 2);
}

INSTANTIATE_TEST_SUITE_P(Methods, KeystreamProgress, testing::Values(0, 1));

struct ChunkProgressCase {
    size_t nPlain;
    Direction direction;
    std::vector<int> values;
};

class BlowfishProgress : public Progress, public testing::WithParamInterface<ChunkProgressCase> {};

// Once per chunk, rounded half up; decrypting counts the leading byte in the total only.
TEST_P(BlowfishProgress, ReportsPerChunk)
{
    // Method 2 is Blowfish.
    const CRecordingHost host = Run(GetParam().nPlain, 2, GetParam().direction);
    ExpectReportsEachChangeAndEnds(host);
    EXPECT_EQ(host.ProgressValues(), GetParam().values);
}

// Over 70001 bytes, 47 and 94 are one and two chunks' share, followed by 100. Decrypting 9 bytes
// stops at 94 because the leading byte is counted in the total but never reported as done. An
// empty source reports no percentage at all.
INSTANTIATE_TEST_SUITE_P(Sizes, BlowfishProgress,
                         testing::Values(ChunkProgressCase{70001, Direction::Encrypt, {47, 94, 100}},
                                         ChunkProgressCase{70001, Direction::Decrypt, {47, 94, 100}},
                                         ChunkProgressCase{9, Direction::Encrypt, {100}},
                                         ChunkProgressCase{9, Direction::Decrypt, {94}},
                                         ChunkProgressCase{0, Direction::Encrypt, {}}));

}  // namespace
