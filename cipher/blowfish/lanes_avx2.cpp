// Blowfish lanes on AVX2: eight chains per register, the S-box look-ups as gathers,
// two registers side by side so that the rounds of one fill the gather waits of the
// other. AVX2 has no scatter: the results go to their lanes one block at a time.

#include "cipher/blowfish/lane_group.h"
#include "cipher/blowfish/schedule_boxes.h"
#include "cipher/blowfish/vector_lanes.h"

#if ZELTA_HAVE_X86_VECTOR_LANES

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#define ZELTA_AVX2 __attribute__((target("avx2")))
#define ZELTA_AVX2_INLINE ZELTA_AVX2 __attribute__((always_inline)) inline

namespace {

constexpr int kWidth = 8;      // 32-bit words per register: one per chain
constexpr int kMaxGroups = 2;  // registers of chains in flight

struct Avx2Unit {
    using Word = __m256i;
    using Boxes = ScheduleBoxes;
    using Group = LaneGroup<kWidth>;

    ZELTA_AVX2_INLINE static Word Broadcast(uint32_t n) { return _mm256_set1_epi32(static_cast<int>(n)); }
    ZELTA_AVX2_INLINE static Word Xor(Word a, Word b) { return _mm256_xor_si256(a, b); }

    ZELTA_AVX2_INLINE static Word Gather(const uint32_t (&box)[256], Word index)
    {
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(box), index, 4);
    }

    ZELTA_AVX2_INLINE static Word F(const Boxes& boxes, Word x)
    {
        const auto& S = boxes.S;
        const Word byteMask = _mm256_set1_epi32(0xFF);
        const Word a = Gather(S[0], _mm256_srli_epi32(x, 24));
        const Word b = Gather(S[1], _mm256_and_si256(_mm256_srli_epi32(x, 16), byteMask));
        const Word c = Gather(S[2], _mm256_and_si256(_mm256_srli_epi32(x, 8), byteMask));
        const Word d = Gather(S[3], _mm256_and_si256(x, byteMask));
        return _mm256_add_epi32(_mm256_xor_si256(_mm256_add_epi32(a, b), c), d);
    }

    // Blocks hold big-endian halves: every 32-bit word has its bytes reversed.
    ZELTA_AVX2_INLINE static Word SwapWordBytes(Word v)
    {
        const Word order = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5,
                                            4, 11, 10, 9, 8, 15, 14, 13, 12);
        return _mm256_shuffle_epi8(v, order);
    }

    ZELTA_AVX2_INLINE static Word GatherBlocks(const long long* pBase, const int64_t* pOffsets)
    {
        return _mm256_i64gather_epi64(pBase, _mm256_loadu_si256(reinterpret_cast<const Word*>(pOffsets)), 1);
    }

    // Each lane's block, gathered whole: lanes 0-3 in one register, 4-7 in the other,
    // each sorted into its left halves then its right halves, and the two registers'
    // halves joined.
    ZELTA_AVX2_INLINE static void Load(const Group& group, uint32_t nPos, Word& L, Word& R)
    {
        const auto* pBase = reinterpret_cast<const long long*>(group.pIn + nPos);
        const Word sortHalves = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        const Word low = _mm256_permutevar8x32_epi32(SwapWordBytes(GatherBlocks(pBase, group.anIn)), sortHalves);
        const Word high = _mm256_permutevar8x32_epi32(SwapWordBytes(GatherBlocks(pBase, group.anIn + 4)), sortHalves);
        L = _mm256_permute2x128_si256(low, high, 0x20);
        R = _mm256_permute2x128_si256(low, high, 0x31);
    }

    ZELTA_AVX2_INLINE static void Store(const Group& group, uint32_t nPos, Word L, Word R)
    {
        const Word pairBlocks = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        alignas(32) unsigned char abBlocks[8 * kWidth];
        const Word low = _mm256_permutevar8x32_epi32(_mm256_permute2x128_si256(L, R, 0x20), pairBlocks);
        const Word high = _mm256_permutevar8x32_epi32(_mm256_permute2x128_si256(L, R, 0x31), pairBlocks);
        _mm256_store_si256(reinterpret_cast<Word*>(abBlocks), SwapWordBytes(low));
        _mm256_store_si256(reinterpret_cast<Word*>(abBlocks + 32), SwapWordBytes(high));
        for (int k = 0; k < kWidth; ++k) {
            if (group.nStoreMask & (1u << k))
                std::memcpy(OffsetAddress(group.pOut + nPos, group.anOut[k]), abBlocks + 8 * k, 8);
        }
    }
};

#define ZELTA_LANE_FUNCTION ZELTA_AVX2
#include "cipher/blowfish/lane_steps.inc"
#undef ZELTA_LANE_FUNCTION

}  // namespace

void RunLanesAvx2(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength, LaneOperation op)
{
    RunLaneSets<Avx2Unit, kWidth, kMaxGroups>(bf, pLanes, nLanes, nLength, op);
}

#endif
