/*
 * Scalar lane path plus the entry points that pick a path for a set of lanes. EncryptLanes and
 * DecryptLanes turn direction and mode into a LaneOperation. RunLanesOn checks the length, narrows
 * the path to one the processor runs, counts the call under that path and dispatches. ScalarUnit
 * gives the shared lane steps one word per lane, so the interleaving comes only from running up to
 * four groups together.
 */
#include "cipher/blowfish/blowfish_lanes.h"

#include <stdexcept>

#include "cipher/blowfish/blowfish_paths.h"
#include "cipher/blowfish/lane_group.h"
#include "cipher/blowfish/schedule_boxes.h"
#include "cipher/blowfish/vector_lanes.h"
#include "cipher/byte_order.h"

namespace {

constexpr uint32_t kBlockSize = 8;
// Four lanes keep enough look-ups in flight; more only add register pressure.
constexpr int kScalarLanes = 4;

// One lane per "register": the interleaving comes from the groups alone.
struct ScalarUnit {
    using Word = uint32_t;
    using Boxes = ScheduleBoxes;
    using Group = LaneGroup<1>;

    static Word Broadcast(uint32_t n) { return n; }
    static Word Xor(Word a, Word b) { return a ^ b; }
    static Word F(const Boxes& boxes, Word x)
    {
        const auto& S = boxes.S;
        return ((S[0][x >> 24] + S[1][(x >> 16) & 0xFF]) ^ S[2][(x >> 8) & 0xFF]) + S[3][x & 0xFF];
    }
    static void Load(const Group& group, uint32_t nPos, Word& L, Word& R)
    {
        // The lane's block is found by adding its stored offset to the first lane's input pointer;
        // with one lane per group, that offset is anIn[0].
        const unsigned char* pBlock = OffsetAddress(group.pIn + nPos, group.anIn[0]);
        L = LoadBigEndian(pBlock);
        R = LoadBigEndian(pBlock + 4);
    }
    static void Store(const Group& group, uint32_t nPos, Word L, Word R)
    {
        unsigned char* pBlock = OffsetAddress(group.pOut + nPos, group.anOut[0]);
        StoreBigEndian(L, pBlock);
        StoreBigEndian(R, pBlock + 4);
    }
};

#define ZELTA_LANE_FUNCTION
#include "cipher/blowfish/lane_steps.inc"
#undef ZELTA_LANE_FUNCTION

void RunLanesOn(BlowfishPath path, const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength,
                LaneOperation op)
{
    if (nLength == 0 || nLength % kBlockSize != 0)
        throw std::length_error("Incorrect buffer length");
    // Never an instruction the processor lacks, whatever the caller asked for.
    path = RunnableBlowfishPath(path);
    // Counted after narrowing, so the tally shows the path that actually ran, not the one asked
    // for.
    CountBlowfishPathCall(path);
    switch (path) {
#if ZELTA_HAVE_X86_VECTOR_LANES
    case BlowfishPath::Avx512Vbmi: RunLanesAvx512Vbmi(bf, pLanes, nLanes, nLength, op); return;
    case BlowfishPath::Avx512: RunLanesAvx512(bf, pLanes, nLanes, nLength, op); return;
    case BlowfishPath::Avx2: RunLanesAvx2(bf, pLanes, nLanes, nLength, op); return;
#endif
    // Every path also lands here when the vector lanes are not built, since their cases are then
    // absent.
    default: RunLanesScalar(bf, pLanes, nLanes, nLength, op); return;
    }
}

}  // namespace

void RunLanesScalar(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength, LaneOperation op)
{
    // One lane per unit and at most four groups in flight.
    RunLaneSets<ScalarUnit, 1, kScalarLanes>(bf, pLanes, nLanes, nLength, op);
}

void EncryptLanes(BlowfishPath path, const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength,
                  BlowfishMode mode)
{
    RunLanesOn(path, bf, pLanes, nLanes, nLength, LaneOperationFor(true, mode));
}

void DecryptLanes(BlowfishPath path, const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength,
                  BlowfishMode mode)
{
    RunLanesOn(path, bf, pLanes, nLanes, nLength, LaneOperationFor(false, mode));
}
