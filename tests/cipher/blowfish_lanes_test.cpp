// Interleaved lanes against CBlowfish's own buffer operations, lane by lane.

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "cipher/blowfish/blowfish.h"
#include "cipher/blowfish/blowfish_lanes.h"
#include "test_bytes.h"
#include "vector_file.h"

namespace {

struct LaneCase {
    int nLanes;
    uint32_t nLength;
};

class BlowfishLanesMatchBufferOperations : public testing::TestWithParam<LaneCase> {};

TEST_P(BlowfishLanesMatchBufferOperations, InEveryModeAndDirection)
{
    const auto [nLanes, nLength] = GetParam();
    std::mt19937 rng(static_cast<unsigned>(nLanes * 65537 + nLength));
    for (const int32_t nMode : {0, 1, 2, 3, -1}) {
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
            // Every other lane works in place, as the jobs may.
            for (int n = 0; n < nLanes; ++n)
                lanes.push_back({inputs[n].data(), n % 2 ? inputs[n].data() : outputs[n].data()});
            const std::vector<Bytes> originals = inputs;
            if (bEncrypt)
                EncryptLanes(bf, lanes.data(), nLanes, nLength, nMode);
            else
                DecryptLanes(bf, lanes.data(), nLanes, nLength, nMode);
            for (int n = 0; n < nLanes; ++n) {
                Bytes expected(nLength);
                if (bEncrypt)
                    bf.Encrypt(originals[n].data(), expected.data(), nLength, nMode);
                else
                    bf.Decrypt(originals[n].data(), expected.data(), nLength, nMode);
                const Bytes& actual = n % 2 ? inputs[n] : outputs[n];
                ASSERT_EQ(actual, expected) << (bEncrypt ? "encrypt" : "decrypt") << ", mode " << nMode
                                            << ", lane " << n << " of " << nLanes;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lanes, BlowfishLanesMatchBufferOperations,
                         testing::Values(LaneCase{1, 8}, LaneCase{2, 16}, LaneCase{3, 24}, LaneCase{4, 8},
                                         LaneCase{4, 32768}, LaneCase{5, 64}, LaneCase{9, 4096},
                                         LaneCase{1, 32768}));

TEST(BlowfishLanes, RefuseALengthThatIsNotWholeBlocksBeforeTouchingAnything)
{
    const CBlowfish bf(nullptr, 0, 0, nullptr);
    for (const uint32_t nLength : {0u, 7u, 12u}) {
        Bytes in(16, 0x33), out(16, 0x44);
        const BlowfishLane lanes[2] = {{in.data(), out.data()}, {in.data(), in.data()}};
        EXPECT_THROW(EncryptLanes(bf, lanes, 2, nLength, CBlowfish::MODE_CBC), std::length_error);
        EXPECT_THROW(DecryptLanes(bf, lanes, 2, nLength, CBlowfish::MODE_CFB), std::length_error);
        EXPECT_EQ(in, Bytes(16, 0x33));
        EXPECT_EQ(out, Bytes(16, 0x44));
    }
}

} // namespace
