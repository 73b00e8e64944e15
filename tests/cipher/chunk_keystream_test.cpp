// The job-wide keystream of methods 0 and 1 against the engines it replaces: a fresh
// engine per chunk is the reference, and every chunk must come out byte for byte the same.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cipher/chunk_keystream.h"
#include "cipher/lfsr_cipher.h"
#include "cipher/progress.h"
#include "cipher/xor_bytes.h"
#include "testkit/reference_body.h"
#include "tests/support/test_bytes.h"

namespace {

// Passwords as the jobs pass them: any bytes but zero (method 1 would stop there).
std::string RandomPassword(size_t nLength, std::mt19937& rng)
{
    std::string str(nLength, '\0');
    for (auto& c : str)
        c = static_cast<char>(1 + rng() % 255);
    return str;
}

struct StreamCase {
    int32_t nMethod;
    int32_t nChunkLength;
};

class ChunkKeystreamMatchesEngine : public testing::TestWithParam<StreamCase> {};

// Lengths around the 64-, 128- and 256-byte blocks and both parities, in an order that
// makes the stream of each parity first for a short chunk and then reuses it.
TEST_P(ChunkKeystreamMatchesEngine, ForEveryLengthTypeAndPassword)
{
    const auto [nMethod, nChunkLength] = GetParam();
    std::mt19937 rng(static_cast<unsigned>(nMethod * 100003 + nChunkLength));
    const std::vector<int32_t> lengths = {
        0, 1, 2, 7, 8, 63, 64, 65, 127, 128, 129, 255, 256, 257, 513, nChunkLength - 1, nChunkLength, 1};
    for (const size_t nPasswordLength : {0u, 1u, 2u, 13u, 30u, 255u}) {
        const std::string strPassword = RandomPassword(nPasswordLength, rng);
        for (const int32_t nType : {0, 1, 6, 7, 8, 13, 14}) {
            CChunkKeystream stream(nMethod, strPassword, nType, nChunkLength);
            for (const int32_t nLength : lengths) {
                if (nLength < 0 || nLength > nChunkLength)
                    continue;
                const Bytes plain = RandomBytes(static_cast<size_t>(nLength), rng);
                Bytes data = plain;
                stream.Apply(data.data(), nLength);
                ASSERT_EQ(data, ReferenceKeystreamChunk(nMethod, strPassword, nType, plain.data(), plain.size()))
                    << "method " << nMethod << ", password of " << nPasswordLength << " bytes, type " << nType
                    << ", chunk " << nLength << " of " << nChunkLength;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chunks, ChunkKeystreamMatchesEngine,
                         testing::Values(StreamCase{0, 1}, StreamCase{0, 64}, StreamCase{0, 257}, StreamCase{0, 32767},
                                         StreamCase{1, 1}, StreamCase{1, 64}, StreamCase{1, 257},
                                         StreamCase{1, 32767}));

TEST(ChunkKeystream, RefusesAChunkLongerThanTheJobsChunkLength)
{
    CChunkKeystream stream(0, "pw", 3, 16);
    Bytes data(17, 0x11);
    EXPECT_THROW(stream.Apply(data.data(), 17), std::length_error);
    EXPECT_EQ(data, Bytes(17, 0x11));
}

TEST(XorBytes, CombinesEveryByteWhateverTheLengthAndAlignment)
{
    std::mt19937 rng(7);
    const Bytes stream = RandomBytes(80, rng);
    for (size_t nOffset : {0u, 1u, 3u}) {
        for (size_t nLength : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 64u, 77u}) {
            Bytes data = RandomBytes(nOffset + nLength, rng);
            Bytes expected = data;
            for (size_t i = 0; i < nLength; ++i)
                expected[nOffset + i] ^= stream[i];
            XorBytes(data.data() + nOffset, stream.data(), nLength);
            EXPECT_EQ(data, expected) << "offset " << nOffset << ", length " << nLength;
        }
    }
}

class RecordingReceiver : public IProgressReceiver {
public:
    void OnProgressPercent(int32_t nPercent) override { percents.push_back(nPercent); }
    std::vector<int32_t> percents;
};

// A chunk transformed without the engine's byte loop must still report what that loop reported.
TEST(ReportChunkProgress, ReportsWhatTheEnginesByteLoopReports)
{
    struct Case {
        int64_t nTotal, nDone;
        int32_t nLength;
    };
    for (const Case& c :
         {Case{1, 0, 1}, Case{999, 0, 999}, Case{70001, 0, 32767}, Case{70001, 32767, 32767}, Case{70001, 65534, 4467},
          Case{INT64_C(1) << 32, INT64_C(1) << 31, 32767}, Case{100000, 99999, 1}}) {
        ProgressState state;
        state.nTotal = c.nTotal;
        state.nDone = c.nDone;
        state.nStep = std::max<int64_t>(c.nTotal / 500, 1);

        RecordingReceiver byEngine;
        CLfsrCipher engine;
        engine.m_progress = state;
        engine.m_progress.pReceiver = &byEngine;
        Bytes data(static_cast<size_t>(c.nLength));
        engine.Process("pw", data.data(), c.nLength, 0);

        RecordingReceiver byChunk;
        state.pReceiver = &byChunk;
        ReportChunkProgress(state, c.nLength);
        EXPECT_EQ(byChunk.percents, byEngine.percents) << "total " << c.nTotal << ", done " << c.nDone;
        EXPECT_EQ(state.nLastPercent, engine.m_progress.nLastPercent);
    }
}

}  // namespace
