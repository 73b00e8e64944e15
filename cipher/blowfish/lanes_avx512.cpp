// Blowfish lanes on AVX-512: sixteen chains per register, the S-box look-ups as
// gathers. A gather from L1 takes some 25 cycles to arrive, so two registers of
// chains are worked side by side and the rounds of one fill the waits of the other
// (more groups leave the 2 MiB L2 with their chunks, and are slower).

#include "cipher/blowfish/lane_group.h"
#include "cipher/blowfish/schedule_boxes.h"
#include "cipher/blowfish/vector_lanes.h"

#if ZELTA_HAVE_X86_VECTOR_LANES

#include <immintrin.h>

#include <cstdint>

#define ZELTA_AVX512 __attribute__((target("avx512f,avx512bw")))
#define ZELTA_AVX512_INLINE ZELTA_AVX512 __attribute__((always_inline)) inline

namespace {

constexpr int kWidth = 16;     // 32-bit words per register: one per chain
constexpr int kMaxGroups = 2;  // registers of chains in flight

struct Avx512Unit {
    using Word = __m512i;
    using Boxes = ScheduleBoxes;
    using Group = LaneGroup<kWidth>;
    static constexpr __mmask16 kAll = 0xFFFF;

    ZELTA_AVX512_INLINE static Word Broadcast(uint32_t n) { return _mm512_set1_epi32(static_cast<int>(n)); }
    ZELTA_AVX512_INLINE static Word Xor(Word a, Word b) { return _mm512_xor_si512(a, b); }

    // A gather merges into its destination register, so it waits for whatever last
    // wrote there, often the other group's gather: the two groups would take turns
    // instead of overlapping. Each gather therefore starts from a zeroed register;
    // its mask (all lanes) is made where the compiler cannot see that it is full,
    // else the compiler drops the zeroing as unneeded. (The masked forms also avoid
    // the plain ones' undefined source, which some compilers warn about.)
    ZELTA_AVX512_INLINE static __mmask16 AllLanes()
    {
        __mmask16 k;
        __asm__("kxnorw %0, %0, %0" : "=k"(k));
        return k;
    }
    ZELTA_AVX512_INLINE static Word ShiftRight(Word x, unsigned nBits)
    {
        return _mm512_maskz_srli_epi32(kAll, x, nBits);
    }
    ZELTA_AVX512_INLINE static Word Gather(const uint32_t (&box)[256], Word index)
    {
        return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), AllLanes(), index, box, 4);
    }

    ZELTA_AVX512_INLINE static Word F(const Boxes& boxes, Word x)
    {
        const auto& S = boxes.S;
        const Word byteMask = _mm512_set1_epi32(0xFF);
        const Word a = Gather(S[0], ShiftRight(x, 24));
        const Word b = Gather(S[1], _mm512_and_si512(ShiftRight(x, 16), byteMask));
        const Word c = Gather(S[2], _mm512_and_si512(ShiftRight(x, 8), byteMask));
        const Word d = Gather(S[3], _mm512_and_si512(x, byteMask));
        return _mm512_add_epi32(_mm512_xor_si512(_mm512_add_epi32(a, b), c), d);
    }

    // Blocks hold big-endian halves: every 32-bit word has its bytes reversed.
    ZELTA_AVX512_INLINE static Word SwapWordBytes(Word v)
    {
        const Word order = _mm512_set4_epi32(0x0C0D0E0F, 0x08090A0B, 0x04050607, 0x00010203);
        return _mm512_shuffle_epi8(v, order);
    }

    ZELTA_AVX512_INLINE static Word GatherBlocks(const unsigned char* pBase, const int64_t* pOffsets)
    {
        return _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), static_cast<__mmask8>(AllLanes()),
                                           _mm512_loadu_si512(pOffsets), pBase, 1);
    }

    // Each lane's block, gathered whole: lanes 0-7 in one register, 8-15 in the other,
    // then the left halves picked into L and the right ones into R.
    ZELTA_AVX512_INLINE static void Load(const Group& group, uint32_t nPos, Word& L, Word& R)
    {
        const unsigned char* pBase = group.pIn + nPos;
        const Word low = SwapWordBytes(GatherBlocks(pBase, group.anIn));
        const Word high = SwapWordBytes(GatherBlocks(pBase, group.anIn + 8));
        L = _mm512_permutex2var_epi32(low, _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30),
                                      high);
        R = _mm512_permutex2var_epi32(low, _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31),
                                      high);
    }

    ZELTA_AVX512_INLINE static void Store(const Group& group, uint32_t nPos, Word L, Word R)
    {
        unsigned char* pBase = group.pOut + nPos;
        const Word low =
            _mm512_permutex2var_epi32(L, _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23), R);
        const Word high = _mm512_permutex2var_epi32(
            L, _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31), R);
        const auto nMaskLow = static_cast<__mmask8>(group.nStoreMask & 0xFF);
        const auto nMaskHigh = static_cast<__mmask8>(group.nStoreMask >> 8);
        _mm512_mask_i64scatter_epi64(pBase, nMaskLow, _mm512_loadu_si512(group.anOut), SwapWordBytes(low), 1);
        _mm512_mask_i64scatter_epi64(pBase, nMaskHigh, _mm512_loadu_si512(group.anOut + 8), SwapWordBytes(high), 1);
    }
};

#define ZELTA_LANE_FUNCTION ZELTA_AVX512
#include "cipher/blowfish/lane_steps.inc"
#undef ZELTA_LANE_FUNCTION

}  // namespace

void RunLanesAvx512(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength, LaneOperation op)
{
    RunLaneSets<Avx512Unit, kWidth, kMaxGroups>(bf, pLanes, nLanes, nLength, op);
}

#endif
