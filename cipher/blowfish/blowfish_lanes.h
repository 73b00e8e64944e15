#pragma once
#include <cstdint>

#include "cipher/blowfish/blowfish.h"

// One buffer of a lane: pIn and pOut may be the same.
struct BlowfishLane {
    const unsigned char* pIn;
    unsigned char* pOut;
};

// The code that runs the lanes, narrowest first: interleaved scalar rounds (every
// processor), then the x86 vector units with eight and sixteen lanes per register
// (S-box look-ups as gathers), then AVX-512 byte permutes with 64 byte-sliced lanes.
enum class BlowfishPath { Scalar, Avx2, Avx512, Avx512Vbmi };

// Several buffers of one length through one key schedule side by side. Each lane
// gets exactly what CBlowfish::Encrypt or Decrypt gives its buffer alone (its chain
// starting from the initial chaining block), but the lanes' rounds run together, so that the table
// look-ups of one lane fill the waits of another: in CBC and CFB encryption each
// block waits for the one before, and a single lane leaves the processor idle.
// The lanes' buffers must not overlap one another. A path the processor lacks runs
// as the widest one it has (blowfish_paths.h). nLength as for Encrypt: a non-zero
// multiple of 8, else std::length_error before anything is touched.
void EncryptLanes(BlowfishPath path, const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength,
                  BlowfishMode mode);
void DecryptLanes(BlowfishPath path, const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength,
                  BlowfishMode mode);
