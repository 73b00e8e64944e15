// The jobs make each method's per-chunk set-up once and run Blowfish chunks side by
// side, on the vector units and several threads; here whole multi-chunk outputs are
// rebuilt with a fresh reference engine per chunk, as the format defines them, and
// must match byte for byte, both directions.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <tuple>

#include "cipher/blowfish/blowfish_paths.h"
#include "cipher/progress.h"
#include "files/file_layer.h"
#include "pipeline/chunk_pipeline.h"
#include "pipeline/worker_pool.h"
#include "res/message_ids.h"
#include "testkit/faulty_file_layer.h"
#include "testkit/reference_body.h"
#include "tests/support/job_output.h"
#include "tests/support/job_test_support.h"

namespace {

std::string RandomPassword(std::mt19937& rng)
{
    std::string str(1 + rng() % 40, '\0');
    for (auto& c : str)
        c = static_cast<char>(1 + rng() % 255);
    return str;
}

struct BodyCase {
    int32_t nMethod;
    size_t nPlain;
};

class JobsMatchReferenceEngines : public testing::TestWithParam<BodyCase> {};

TEST_P(JobsMatchReferenceEngines, ChunkByChunkInBothDirections)
{
    const auto [nMethod, nPlain] = GetParam();
    std::mt19937 rng(static_cast<unsigned>(nMethod * 7919 + nPlain));
    const Bytes plain = PatternBytes(nPlain, static_cast<uint32_t>(nPlain));
    // An odd and an even type: they pick the rotation directions and, for method 2, the mode.
    for (const int32_t nType : {static_cast<int32_t>(rng() % 15), 5, 12}) {
        const std::string strPassword = RandomPassword(rng);
        SCOPED_TRACE(testing::Message() << "method " << nMethod << ", " << nPlain << " bytes, type " << nType);
        const Bytes encrypted = EncryptedBytes(plain, strPassword, TypeIndex(nType), MethodWithNumber(nMethod));
        const Bytes expected = ReferenceBody(nMethod, strPassword, nType, plain);
        ASSERT_GE(encrypted.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), encrypted.begin()));
        EXPECT_TRUE(DecryptedBytes(encrypted, strPassword, TypeIndex(nType), MethodWithNumber(nMethod)) == plain);
    }
}

// Keystream jobs: last chunks of both parities, longer than method 0's largest block
// (the parity of the chunk length decides which way that block rotates after each pass). Blowfish: exactly one batch of four chunks, two
// batches and a short chunk, a lone short last chunk after full ones.
INSTANTIATE_TEST_SUITE_P(Sizes, JobsMatchReferenceEngines,
                         testing::Values(BodyCase{0, 3 * kKeystreamChunk + 1000},
                                         BodyCase{0, 3 * kKeystreamChunk + 1001}, BodyCase{0, 5 * kKeystreamChunk},
                                         BodyCase{1, 3 * kKeystreamChunk + 1000}, BodyCase{1, 21 * kKeystreamChunk + 1},
                                         BodyCase{2, 4 * kBlowfishChunk}, BodyCase{2, 9 * kBlowfishChunk + 3},
                                         BodyCase{2, 5 * kBlowfishChunk + 8}, BodyCase{2, 2 * kBlowfishChunk - 1}));

}  // namespace

namespace {

class RecordingReceiver : public IProgressReceiver {
public:
    void OnProgressPercent(int32_t nPercent) override { percents.push_back(nPercent); }
    std::vector<int> percents;
};

// The source is read several chunks ahead on another thread; a read that fails deep
// into a long file must still end the job only after every chunk before it was
// reported, and with the read's own message.
TEST(JobReadAhead, ReadFailingLateShowsEveryEarlierChunkThenItsMessage)
{
    constexpr int kFailingChunk = 13;  // past the reader's ring of chunks
    for (const int32_t nMethod : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "method " << nMethod);
        CTempFolder folder;
        const size_t nPlain = 20 * kKeystreamChunk + 5;
        WriteFile(folder / "plain", PatternBytes(nPlain));
        CFaultyFileLayer layer;
        layer.nFailChunkReadAt = kFailingChunk;
        CRecordingHost host;
        EXPECT_EQ(RunOneJob(MakeSettings(folder / "plain", folder / "out", "pw", TypeIndex(3),
                                         MethodWithNumber(nMethod), Direction::Encrypt),
                            host, layer),
                  JobOutcome::Failed);
        EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_READ_FAILED});
        EXPECT_FALSE(PathExists(folder / "out"));

        // What the chunks before the failing one report, each from a fresh engine's state.
        RecordingReceiver expected;
        for (int k = 0; k < kFailingChunk - 1; ++k) {
            ProgressState state;
            state.pReceiver = &expected;
            state.nTotal = static_cast<int64_t>(nPlain);
            state.nDone = static_cast<int64_t>(k) * static_cast<int64_t>(kKeystreamChunk);
            state.nStep = state.nTotal / 500;
            ReportChunkProgress(state, static_cast<int32_t>(kKeystreamChunk));
        }
        EXPECT_EQ(host.ProgressValues(), expected.percents);
    }
}

}  // namespace

// Test names and failure messages show the path by name.
void PrintTo(BlowfishPath path, std::ostream* pStream)
{
    *pStream << BlowfishPathName(path);
}

namespace {

constexpr BlowfishPath kBlowfishPaths[] = {BlowfishPath::Scalar, BlowfishPath::Avx2, BlowfishPath::Avx512,
                                           BlowfishPath::Avx512Vbmi};

// Method 2 on each lane path, with one worker and with more workers than this
// machine's processors: sizes that give a lone short chunk (padding count 5), exactly
// one batch of chunks (0), a batch and a one-byte chunk (7), a batch and a short tail
// (4) and three batches with a short tail (2); the types give ECB, CBC and CFB.
class BlowfishJobOnEveryPath : public testing::TestWithParam<std::tuple<BlowfishPath, int>> {};

TEST_P(BlowfishJobOnEveryPath, MatchesTheReferenceInEveryModeAndBothDirections)
{
    const auto [path, nThreads] = GetParam();
    if (!ProcessorRuns(path))
        GTEST_SKIP() << "this processor has no " << BlowfishPathName(path) << " path; its jobs are not tested here";
    const CScopedEnvironment forcedPath(kBlowfishPathVariable, BlowfishPathName(path));
    constexpr size_t kBatch = ChunkBatch::kMaxChunks;
    const CScopedEnvironment threads(kJobThreadsVariable, std::to_string(nThreads).c_str());
    const struct {
        size_t nPlain;
        int32_t nType;
    } cases[] = {{3, 8},
                 {kBatch * kBlowfishChunk, 4},
                 {(kBatch + 1) * kBlowfishChunk + 1, 0},
                 {(kBatch + 5) * kBlowfishChunk + 4, 7},
                 {(2 * kBatch + 6) * kBlowfishChunk + 6, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nPlain << " bytes, type " << c.nType);
        const Bytes plain = PatternBytes(c.nPlain, static_cast<uint32_t>(c.nPlain));
        const std::string strPassword = "lanes " + std::to_string(c.nType);
        const Bytes encrypted = EncryptedBytes(plain, strPassword, TypeIndex(c.nType), Method::Blowfish);
        const Bytes expected = ReferenceBody(2, strPassword, c.nType, plain);
        ASSERT_GE(encrypted.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), encrypted.begin()));
        EXPECT_TRUE(DecryptedBytes(encrypted, strPassword, TypeIndex(c.nType), Method::Blowfish) == plain);
    }
}

INSTANTIATE_TEST_SUITE_P(PathsAndWorkers, BlowfishJobOnEveryPath,
                         testing::Combine(testing::ValuesIn(kBlowfishPaths), testing::Values(1, 3)),
                         [](const auto& paramInfo) {
                             return std::string(BlowfishPathName(std::get<0>(paramInfo.param))) + "_" +
                                    std::to_string(std::get<1>(paramInfo.param)) + "workers";
                         });

// The variable narrows the path for real: the calls counted are the named path's.
TEST(BlowfishJobPath, TheForcedPathIsTheOneThatRuns)
{
    CTempFolder folder;
    WriteFile(folder / "plain", PatternBytes(3 * kBlowfishChunk + 5));
    for (const BlowfishPath path : kBlowfishPaths) {
        if (!ProcessorRuns(path))
            continue;
        SCOPED_TRACE(BlowfishPathName(path));
        const CScopedEnvironment forcedPath(kBlowfishPathVariable, BlowfishPathName(path));
        uint64_t anBefore[std::size(kBlowfishPaths)];
        for (const BlowfishPath each : kBlowfishPaths)
            anBefore[static_cast<int>(each)] = BlowfishPathCalls(each);
        CRecordingHost host;
        ASSERT_EQ(RunOneJob(MakeSettings(folder / "plain", folder / "enc", "pw", TypeIndex(1), Method::Blowfish,
                                         Direction::Encrypt),
                            host),
                  JobOutcome::Done);
        for (const BlowfishPath each : kBlowfishPaths) {
            const uint64_t nCalls = BlowfishPathCalls(each) - anBefore[static_cast<int>(each)];
            if (each == path)
                EXPECT_GT(nCalls, 0u) << BlowfishPathName(each);
            else
                EXPECT_EQ(nCalls, 0u) << BlowfishPathName(each);
        }
    }
}

}  // namespace
