// Lanes on every path (scalar, AVX2, AVX-512) against CBlowfish's own buffer
// operations, lane by lane, and the published vectors through every path. A path
// this processor lacks is skipped with a message.

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "blowfish_vector.h"
#include "cipher/blowfish/blowfish.h"
#include "cipher/blowfish/blowfish_lanes.h"
#include "cipher/blowfish/blowfish_paths.h"
#include "testkit/vector_file.h"
#include "tests/support/test_bytes.h"

// Test names and failure messages show the path by name.
void PrintTo(BlowfishPath path, std::ostream* pStream)
{
    *pStream << BlowfishPathName(path);
}

namespace {

constexpr BlowfishPath kPaths[] = {BlowfishPath::Scalar, BlowfishPath::Avx2, BlowfishPath::Avx512,
                                   BlowfishPath::Avx512Vbmi};

#define SKIP_WITHOUT(path)                                                                                             \
    if (!ProcessorRuns(path))                                                                                          \
    GTEST_SKIP() << "this processor has no " << BlowfishPathName(path) << " path; its lanes are not tested here"

void RunLanes(BlowfishPath path, bool bEncrypt, const CBlowfish& bf, const std::vector<BlowfishLane>& lanes,
              uint32_t nLength, BlowfishMode mode)
{
    if (bEncrypt)
        EncryptLanes(path, bf, lanes.data(), static_cast<int>(lanes.size()), nLength, mode);
    else
        DecryptLanes(path, bf, lanes.data(), static_cast<int>(lanes.size()), nLength, mode);
}

struct LaneCase {
    int nLanes;
    uint32_t nLength;
};

class BlowfishLanesMatchBufferOperations : public testing::TestWithParam<std::tuple<BlowfishPath, LaneCase>> {};

TEST_P(BlowfishLanesMatchBufferOperations, InEveryModeAndDirection)
{
    const auto [path, laneCase] = GetParam();
    SKIP_WITHOUT(path);
    const auto [nLanes, nLength] = laneCase;
    std::mt19937 rng(static_cast<unsigned>(nLanes * 65537 + nLength));
    for (const BlowfishMode mode : {BlowfishMode::Ecb, BlowfishMode::Cbc, BlowfishMode::Cfb,
                                    static_cast<BlowfishMode>(3), static_cast<BlowfishMode>(-1)}) {
        const Bytes key = RandomBytes(1 + rng() % 56, rng);
        const auto nType = static_cast<int32_t>(rng() % 15);
        const uint32_t anIV[2] = {static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng())};
        const CBlowfish bf(key.data(), static_cast<uint32_t>(key.size()), nType, anIV);
        for (const bool bEncrypt : {true, false}) {
            std::vector<Bytes> inputs, outputs;
            std::vector<BlowfishLane> lanes;
            for (int n = 0; n < nLanes; ++n) {
                inputs.push_back(RandomBytes(nLength, rng));
                outputs.emplace_back(nLength);
            }
            // Every other lane works in place, as the jobs do.
            for (int n = 0; n < nLanes; ++n)
                lanes.push_back({inputs[n].data(), n % 2 ? inputs[n].data() : outputs[n].data()});
            const std::vector<Bytes> originals = inputs;
            RunLanes(path, bEncrypt, bf, lanes, nLength, mode);
            for (int n = 0; n < nLanes; ++n) {
                Bytes expected(nLength);
                if (bEncrypt)
                    bf.Encrypt(originals[n].data(), expected.data(), nLength, mode);
                else
                    bf.Decrypt(originals[n].data(), expected.data(), nLength, mode);
                const Bytes& actual = n % 2 ? inputs[n] : outputs[n];
                ASSERT_EQ(actual, expected) << (bEncrypt ? "encrypt" : "decrypt") << ", mode " << static_cast<int>(mode)
                                            << ", lane " << n << " of " << nLanes;
            }
        }
    }
}

// Lane counts around every path's register widths (4 scalar lanes, 8 and 16 per
// register, two registers at once, 64 byte-sliced lanes): partial registers, a
// second and a third pass, one lane.
INSTANTIATE_TEST_SUITE_P(Lanes, BlowfishLanesMatchBufferOperations,
                         testing::Combine(testing::ValuesIn(kPaths),
                                          testing::Values(LaneCase{1, 8}, LaneCase{3, 24}, LaneCase{4, 32768},
                                                          LaneCase{5, 64}, LaneCase{9, 4096}, LaneCase{16, 1024},
                                                          LaneCase{17, 40}, LaneCase{32, 2048}, LaneCase{33, 16},
                                                          LaneCase{64, 1024}, LaneCase{70, 256}, LaneCase{130, 32})),
                         [](const auto& paramInfo) {
                             const LaneCase& laneCase = std::get<1>(paramInfo.param);
                             return std::string(BlowfishPathName(std::get<0>(paramInfo.param))) + "_" +
                                    std::to_string(laneCase.nLanes) + "lanes_" + std::to_string(laneCase.nLength) +
                                    "bytes";
                         });

class BlowfishLanesOnEveryPath : public testing::TestWithParam<BlowfishPath> {};

// Every record as one lane and as 33 and 65 lanes of the same input (a full set of
// lanes and a lone lane after it, for the gathers' two registers and for the 64
// byte-sliced lanes): each lane must give the published output.
TEST_P(BlowfishLanesOnEveryPath, ReproduceThePublishedVectors)
{
    const BlowfishPath path = GetParam();
    SKIP_WITHOUT(path);
    const auto records = ReadVectorFile(std::string(ZELTA_TEST_DATA) + "/blowfish.vec");
    ASSERT_FALSE(records.empty());
    for (const VectorRecord& record : records) {
        SCOPED_TRACE("blowfish.vec:" + std::to_string(record.nLine) + " [" + record.strSection + "]");
        const BlowfishVector vector = ReadBlowfishVector(record);
        const Bytes& in = vector.in;
        const Bytes& expected = vector.out;
        const BlowfishMode mode = vector.mode;
        const CBlowfish bf = vector.Engine();
        const auto nLength = static_cast<uint32_t>(in.size());
        for (const int nLanes : {1, 33, 65}) {
            std::vector<Bytes> buffers(static_cast<size_t>(nLanes), in);
            std::vector<BlowfishLane> lanes;
            for (Bytes& buffer : buffers)
                lanes.push_back({buffer.data(), buffer.data()});
            RunLanes(path, true, bf, lanes, nLength, mode);
            for (int n = 0; n < nLanes; ++n)
                ASSERT_EQ(BytesToHex(buffers[static_cast<size_t>(n)]), BytesToHex(expected)) << "lane " << n;
            RunLanes(path, false, bf, lanes, nLength, mode);
            for (int n = 0; n < nLanes; ++n)
                ASSERT_EQ(BytesToHex(buffers[static_cast<size_t>(n)]), BytesToHex(in)) << "lane " << n << ", back";
        }
    }
}

// Lanes past the caller's count are filled in from the first lane on the vector
// paths; none of that may reach memory beside the caller's buffers. Three lanes
// leave most of a gather register empty, 35 most of a byte-sliced one (fewer go
// the scalar way there).
TEST_P(BlowfishLanesOnEveryPath, WriteNothingOutsideTheLanes)
{
    const BlowfishPath path = GetParam();
    SKIP_WITHOUT(path);
    const CBlowfish bf(nullptr, 0, 4, nullptr);
    constexpr uint32_t kLength = 64;
    constexpr size_t kGuard = 64;
    const Bytes lane(kLength, 0xA5);
    Bytes enciphered(kLength);
    bf.Encrypt(lane.data(), enciphered.data(), kLength, BlowfishMode::Cbc);
    for (const size_t nLanes : {3, 35}) {
        // Room around each lane that must stay as it was.
        constexpr size_t kStride = kLength + 2 * kGuard;
        Bytes arena(nLanes * kStride, 0xA5);
        std::vector<BlowfishLane> lanes;
        for (size_t n = 0; n < nLanes; ++n) {
            unsigned char* pLane = arena.data() + n * kStride + kGuard;
            lanes.push_back({pLane, pLane});
        }
        Bytes expected = arena;
        for (size_t n = 0; n < nLanes; ++n)
            std::copy(enciphered.begin(), enciphered.end(),
                      expected.begin() + static_cast<ptrdiff_t>(n * kStride + kGuard));
        RunLanes(path, true, bf, lanes, kLength, BlowfishMode::Cbc);
        EXPECT_EQ(arena, expected) << nLanes << " lanes";
    }
}

TEST_P(BlowfishLanesOnEveryPath, RefuseALengthThatIsNotWholeBlocksBeforeTouchingAnything)
{
    const BlowfishPath path = GetParam();
    const CBlowfish bf(nullptr, 0, 0, nullptr);
    for (const uint32_t nLength : {0u, 7u, 12u}) {
        Bytes in(16, 0x33), out(16, 0x44);
        const BlowfishLane lanes[2] = {{in.data(), out.data()}, {in.data(), in.data()}};
        EXPECT_THROW(EncryptLanes(path, bf, lanes, 2, nLength, BlowfishMode::Cbc), std::length_error);
        EXPECT_THROW(DecryptLanes(path, bf, lanes, 2, nLength, BlowfishMode::Cfb), std::length_error);
        EXPECT_EQ(in, Bytes(16, 0x33));
        EXPECT_EQ(out, Bytes(16, 0x44));
    }
}

// The count of calls is how the jobs' tests know which path did their work.
TEST_P(BlowfishLanesOnEveryPath, CountTheCallsOfThePathThatRan)
{
    const BlowfishPath path = GetParam();
    SKIP_WITHOUT(path);
    uint64_t anBefore[std::size(kPaths)];
    for (const BlowfishPath each : kPaths)
        anBefore[static_cast<int>(each)] = BlowfishPathCalls(each);
    const CBlowfish bf(nullptr, 0, 0, nullptr);
    Bytes buffer(8);
    const BlowfishLane lane{buffer.data(), buffer.data()};
    EncryptLanes(path, bf, &lane, 1, 8, BlowfishMode::Ecb);
    for (const BlowfishPath each : kPaths)
        EXPECT_EQ(BlowfishPathCalls(each) - anBefore[static_cast<int>(each)], each == path ? 1u : 0u)
            << BlowfishPathName(each);
}

INSTANTIATE_TEST_SUITE_P(Paths, BlowfishLanesOnEveryPath, testing::ValuesIn(kPaths),
                         [](const auto& paramInfo) { return std::string(BlowfishPathName(paramInfo.param)); });

// A path the processor lacks must never be run: asking for it runs the widest one.
TEST(BlowfishPaths, AWiderPathThanTheProcessorHasRunsItsWidest)
{
    const BlowfishPath widest = WidestBlowfishPath();
    EXPECT_TRUE(ProcessorRuns(BlowfishPath::Scalar));
    EXPECT_TRUE(ProcessorRuns(widest));
    for (const BlowfishPath path : kPaths)
        EXPECT_EQ(RunnableBlowfishPath(path), ProcessorRuns(path) ? path : widest) << BlowfishPathName(path);
}

TEST(BlowfishPaths, ARequestOnlyNarrows)
{
    struct Case {
        BlowfishPath widest;
        const char* pszRequest;
        BlowfishPath expected;
    };
    const Case cases[] = {
        {BlowfishPath::Avx512, nullptr, BlowfishPath::Avx512},
        {BlowfishPath::Avx512, "", BlowfishPath::Avx512},
        {BlowfishPath::Avx512, "avx512", BlowfishPath::Avx512},
        {BlowfishPath::Avx512Vbmi, nullptr, BlowfishPath::Avx512Vbmi},
        {BlowfishPath::Avx512Vbmi, "avx512vbmi", BlowfishPath::Avx512Vbmi},
        {BlowfishPath::Avx512Vbmi, "avx512", BlowfishPath::Avx512},
        {BlowfishPath::Avx512Vbmi, "avx2", BlowfishPath::Avx2},
        {BlowfishPath::Avx512, "avx512vbmi", BlowfishPath::Avx512},
        {BlowfishPath::Avx2, "avx512vbmi", BlowfishPath::Avx2},
        {BlowfishPath::Avx512, "avx2", BlowfishPath::Avx2},
        {BlowfishPath::Avx512, "scalar", BlowfishPath::Scalar},
        {BlowfishPath::Avx2, "avx512", BlowfishPath::Avx2},
        {BlowfishPath::Scalar, "avx2", BlowfishPath::Scalar},
        // Unreadable requests narrow all the way rather than be ignored.
        {BlowfishPath::Avx512, "AVX2", BlowfishPath::Scalar},
        {BlowfishPath::Avx512, "avx2 ", BlowfishPath::Scalar},
        {BlowfishPath::Avx512, "fastest", BlowfishPath::Scalar},
        {BlowfishPath::Avx512Vbmi, "avx512-vbmi", BlowfishPath::Scalar},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NarrowedBlowfishPath(c.widest, c.pszRequest), c.expected)
            << BlowfishPathName(c.widest) << " asked for \"" << (c.pszRequest ? c.pszRequest : "(unset)") << "\"";
}

}  // namespace
