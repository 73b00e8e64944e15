#pragma once
#include <cstdint>

#include "cipher/blowfish/blowfish_lanes.h"

// Up to kWidth lanes that one register holds: where each reads and writes, as byte
// offsets from the first lane's buffers, so that a vector unit can gather them.
// Lanes past the caller's count read the first lane's input and store nothing.
template <int kWidth>
struct LaneGroup {
    const unsigned char* pIn;  // the first lane's input: the base of anIn
    unsigned char* pOut;       // the first lane's output: the base of anOut
    int64_t anIn[kWidth];
    int64_t anOut[kWidth];
    uint64_t nStoreMask;  // bit k: lane k is one of the caller's
};

// Integer arithmetic: the lanes are separate buffers, and C++ pointer arithmetic
// may not step from one object to another.
inline int64_t AddressOffset(const unsigned char* pBase, const unsigned char* p)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(p) - reinterpret_cast<intptr_t>(pBase));
}

template <typename Byte>
Byte* OffsetAddress(Byte* pBase, int64_t nOffset)
{
    return reinterpret_cast<Byte*>(reinterpret_cast<intptr_t>(pBase) + static_cast<intptr_t>(nOffset));
}

// nCount lanes into nGroups groups of kWidth; all groups share the first lane's bases.
template <int kWidth>
void FillLaneGroups(const BlowfishLane* pLanes, int nCount, LaneGroup<kWidth>* pGroups, int nGroups)
{
    for (int g = 0; g < nGroups; ++g) {
        LaneGroup<kWidth>& group = pGroups[g];
        group.pIn = pLanes[0].pIn;
        group.pOut = pLanes[0].pOut;
        group.nStoreMask = 0;
        for (int k = 0; k < kWidth; ++k) {
            const int n = g * kWidth + k;
            const bool bReal = n < nCount;
            group.anIn[k] = bReal ? AddressOffset(pLanes[0].pIn, pLanes[n].pIn) : 0;
            group.anOut[k] = bReal ? AddressOffset(pLanes[0].pOut, pLanes[n].pOut) : 0;
            if (bReal)
                group.nStoreMask |= uint64_t{1} << k;
        }
    }
}
