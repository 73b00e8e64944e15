// Blowfish lanes on AVX-512 with VBMI, byte-sliced: 64 chains, every 32-bit word
// of them four registers, one per byte of the word (the least significant first),
// byte k of each register being chain k's. An S-box is then four tables of 256
// bytes, one per byte of its words, and a look-up of one of those bytes for all 64
// chains is two byte permutes, each from a 128-byte half of the table. Where
// gathers are slow, this does a look-up in a fraction of a cycle per chain; the
// price is that F's additions carry from one byte register into the next by hand.

#include "cipher/blowfish/lane_group.h"
#include "cipher/blowfish/vector_lanes.h"

#if ZELTA_HAVE_X86_VECTOR_LANES

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "base/secure_wipe.h"

#define ZELTA_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#define ZELTA_VBMI_INLINE ZELTA_VBMI __attribute__((always_inline)) inline

namespace {

constexpr int kWidth = 64;     // bytes per register: one per chain
constexpr int kMaxGroups = 1;  // 64 chains already keep the permutes busy
// A register costs the same however few of its lanes are real, and runs about three
// times as fast as the scalar lanes: below a third of it, these go the scalar way.
constexpr int kFewestLanes = kWidth / 3;

// One 32-bit word of every chain: b[n] holds byte n (of significance 2^(8n)).
struct ByteSlicedWords {
    __m512i b[4];
};

// The S-boxes cut into byte tables: Table(s, n) is byte n of box s's 256 words.
// A copy of the key schedule, so wiped as the schedule is.
class ByteSlicedBoxes {
public:
    explicit ByteSlicedBoxes(const CBlowfish& bf)
    {
        const auto& S = bf.Schedule().S;
        for (int nBox = 0; nBox < 4; ++nBox) {
            for (int nByte = 0; nByte < 4; ++nByte) {
                for (int nEntry = 0; nEntry < 256; ++nEntry)
                    m_abTable[nBox][nByte][nEntry] = static_cast<unsigned char>(S[nBox][nEntry] >> (8 * nByte));
            }
        }
    }
    ~ByteSlicedBoxes() { SecureWipe(m_abTable, sizeof m_abTable); }
    ByteSlicedBoxes(const ByteSlicedBoxes&) = delete;
    ByteSlicedBoxes& operator=(const ByteSlicedBoxes&) = delete;

    const __m512i* Table(int nBox, int nByte) const { return reinterpret_cast<const __m512i*>(m_abTable[nBox][nByte]); }

private:
    alignas(64) unsigned char m_abTable[4][4][256];
};

// Which byte of a block each of the eight byte registers of a block position holds:
// 0-3 the left half's bytes from the least significant, 4-7 the right half's. The
// halves are big-endian, so the order within each half is reversed (and its own inverse).
constexpr int BlockByteOfRegister(int nRegister)
{
    return nRegister < 4 ? 3 - nRegister : 11 - nRegister;
}

// Byte permutes within each register of eight gathered blocks (one per qword): to
// each qword q the byte BlockByteOfRegister(q) of the eight blocks, and back.
constexpr std::array<unsigned char, 64> BlocksToRowsOrder()
{
    std::array<unsigned char, 64> order{};
    for (int q = 0; q < 8; ++q) {
        for (int i = 0; i < 8; ++i)
            order[static_cast<size_t>(8 * q + i)] = static_cast<unsigned char>(8 * i + BlockByteOfRegister(q));
    }
    return order;
}
constexpr std::array<unsigned char, 64> RowsToBlocksOrder()
{
    std::array<unsigned char, 64> order{};
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j)
            order[static_cast<size_t>(8 * i + j)] = static_cast<unsigned char>(8 * BlockByteOfRegister(j) + i);
    }
    return order;
}
alignas(64) constexpr std::array<unsigned char, 64> kBlocksToRows = BlocksToRowsOrder();
alignas(64) constexpr std::array<unsigned char, 64> kRowsToBlocks = RowsToBlocksOrder();

struct VbmiUnit {
    using Word = ByteSlicedWords;
    using Boxes = ByteSlicedBoxes;
    using Group = LaneGroup<kWidth>;
    // The zero-masked forms of the whole-register operations: the plain ones start
    // from an undefined register, which some compilers warn about.
    static constexpr __mmask8 kAllQwords = 0xFF;
    static constexpr __mmask64 kAllBytes = ~__mmask64{0};

    ZELTA_VBMI_INLINE static Word Broadcast(uint32_t n)
    {
        Word w;
        for (int k = 0; k < 4; ++k)
            w.b[k] = _mm512_set1_epi8(static_cast<char>(n >> (8 * k)));
        return w;
    }
    ZELTA_VBMI_INLINE static Word Xor(Word a, Word b)
    {
        for (int k = 0; k < 4; ++k)
            a.b[k] = _mm512_xor_si512(a.b[k], b.b[k]);
        return a;
    }

    // 64 look-ups in a 256-byte table: first in its low half for the indices below
    // 128, then in its high half for the others. Each permute leaves the bytes outside
    // its mask as its index register has them, so the second still finds its indices.
    ZELTA_VBMI_INLINE static __m512i LookUp(const __m512i* pTable, __m512i index, __mmask64 high)
    {
        const __m512i low = _mm512_mask2_permutex2var_epi8(
            _mm512_load_si512(pTable), index, static_cast<__mmask64>(~high), _mm512_load_si512(pTable + 1));
        return _mm512_mask2_permutex2var_epi8(_mm512_load_si512(pTable + 2), low, high, _mm512_load_si512(pTable + 3));
    }
    ZELTA_VBMI_INLINE static Word LookUpBox(const Boxes& boxes, int nBox, __m512i index)
    {
        const __mmask64 high = _mm512_movepi8_mask(index);
        Word w;
        for (int n = 0; n < 4; ++n)
            w.b[n] = LookUp(boxes.Table(nBox, n), index, high);
        return w;
    }

    // a + b modulo 2^32. A byte's carry out is bit 7 of (a & b) | ((a | b) & ~sum),
    // whatever came in; the lowest byte, with nothing coming in, carries when its sum wrapped.
    ZELTA_VBMI_INLINE static Word Add(Word a, Word b)
    {
        constexpr int A = 0xF0, B = 0xCC, C = 0xAA;  // vpternlog's operands
        constexpr int kCarryOut = (A & B) | ((A | B) & ~C & 0xFF);
        const __m512i one = _mm512_set1_epi8(1);
        Word sum;
        sum.b[0] = _mm512_add_epi8(a.b[0], b.b[0]);
        __mmask64 carry = _mm512_cmplt_epu8_mask(sum.b[0], a.b[0]);
        for (int n = 1; n < 4; ++n) {
            const __m512i partial = _mm512_add_epi8(a.b[n], b.b[n]);
            sum.b[n] = _mm512_mask_add_epi8(partial, carry, partial, one);
            if (n < 3)
                carry = _mm512_movepi8_mask(_mm512_ternarylogic_epi32(a.b[n], b.b[n], sum.b[n], kCarryOut));
        }
        return sum;
    }

    ZELTA_VBMI_INLINE static Word F(const Boxes& boxes, Word x)
    {
        const Word a = LookUpBox(boxes, 0, x.b[3]);
        const Word b = LookUpBox(boxes, 1, x.b[2]);
        const Word c = LookUpBox(boxes, 2, x.b[1]);
        const Word d = LookUpBox(boxes, 3, x.b[0]);
        return Add(Xor(Add(a, b), c), d);
    }

    // Eight registers as an 8 x 8 matrix of qwords, transposed (its own inverse).
    ZELTA_VBMI_INLINE static void TransposeQwords(__m512i (&m)[8])
    {
        __m512i a[8], b[8];
        for (int r = 0; r < 8; r += 2) {
            a[r] = _mm512_maskz_unpacklo_epi64(kAllQwords, m[r], m[r + 1]);      // columns 0, 2, 4, 6 of rows r, r + 1
            a[r + 1] = _mm512_maskz_unpackhi_epi64(kAllQwords, m[r], m[r + 1]);  // columns 1, 3, 5, 7
        }
        const __m512i evenPairs = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
        const __m512i oddPairs = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
        for (int r = 0; r < 8; r += 4) {
            b[r] = _mm512_permutex2var_epi64(a[r], evenPairs, a[r + 2]);          // columns 0, 4 of rows r to r + 3
            b[r + 1] = _mm512_permutex2var_epi64(a[r + 1], evenPairs, a[r + 3]);  // columns 1, 5
            b[r + 2] = _mm512_permutex2var_epi64(a[r], oddPairs, a[r + 2]);       // columns 2, 6
            b[r + 3] = _mm512_permutex2var_epi64(a[r + 1], oddPairs, a[r + 3]);   // columns 3, 7
        }
        const __m512i lowHalves = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
        const __m512i highHalves = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
        for (int c = 0; c < 4; ++c) {
            m[c] = _mm512_permutex2var_epi64(b[c], lowHalves, b[c + 4]);
            m[c + 4] = _mm512_permutex2var_epi64(b[c], highHalves, b[c + 4]);
        }
    }

    // The blocks of lanes 8r to 8r + 7, one per qword, come in by one gather; after
    // a byte permute and the transposition, register n holds BlockByteOfRegister(n)
    // of every lane.
    ZELTA_VBMI_INLINE static void Load(const Group& group, uint32_t nPos, Word& L, Word& R)
    {
        const unsigned char* pBase = group.pIn + nPos;
        const __m512i toRows = _mm512_load_si512(kBlocksToRows.data());
        __m512i rows[8];
        for (int r = 0; r < 8; ++r) {
            const __m512i offsets = _mm512_loadu_si512(group.anIn + 8 * r);
            const __m512i blocks = _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), kAllQwords, offsets, pBase, 1);
            rows[r] = _mm512_maskz_permutexvar_epi8(kAllBytes, toRows, blocks);
        }
        TransposeQwords(rows);
        for (int n = 0; n < 4; ++n) {
            L.b[n] = rows[n];
            R.b[n] = rows[4 + n];
        }
    }

    ZELTA_VBMI_INLINE static void Store(const Group& group, uint32_t nPos, Word L, Word R)
    {
        unsigned char* pBase = group.pOut + nPos;
        const __m512i toBlocks = _mm512_load_si512(kRowsToBlocks.data());
        __m512i rows[8] = {L.b[0], L.b[1], L.b[2], L.b[3], R.b[0], R.b[1], R.b[2], R.b[3]};
        TransposeQwords(rows);
        for (int r = 0; r < 8; ++r) {
            const auto nMask = static_cast<__mmask8>(group.nStoreMask >> (8 * r));
            const __m512i offsets = _mm512_loadu_si512(group.anOut + 8 * r);
            _mm512_mask_i64scatter_epi64(pBase, nMask, offsets,
                                         _mm512_maskz_permutexvar_epi8(kAllBytes, toBlocks, rows[r]), 1);
        }
    }
};

#define ZELTA_LANE_FUNCTION ZELTA_VBMI
#include "cipher/blowfish/lane_steps.inc"
#undef ZELTA_LANE_FUNCTION

}  // namespace

void RunLanesAvx512Vbmi(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength, LaneOperation op)
{
    const int nWhole = nLanes / kWidth * kWidth;
    const int nVector = nLanes - nWhole >= kFewestLanes ? nLanes : nWhole;
    if (nVector > 0)
        RunLaneSets<VbmiUnit, kWidth, kMaxGroups>(bf, pLanes, nVector, nLength, op);
    if (nVector < nLanes)
        RunLanesScalar(bf, pLanes + nVector, nLanes - nVector, nLength, op);
}

#endif
