#pragma once
#include <cstdint>

#include "cipher/blowfish/blowfish_lanes.h"
#include "cipher/blowfish/lane_operation.h"

// The lane kernels for the x86 vector units. Each is compiled for its unit with a
// target attribute, the rest of the program for the baseline processor, so only
// call one after the processor has been found to have its unit (blowfish_paths.h).
// The length is checked by the caller; lanes must not overlap one another.
#if defined(__x86_64__) || defined(__i386__)
#define ZELTA_HAVE_X86_VECTOR_LANES 1
void RunLanesAvx512Vbmi(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength,
                        LaneOperation op);
void RunLanesAvx512(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength, LaneOperation op);
void RunLanesAvx2(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength, LaneOperation op);
#else
#define ZELTA_HAVE_X86_VECTOR_LANES 0
#endif

// The interleaved scalar kernel: every processor runs it.
void RunLanesScalar(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength, LaneOperation op);
