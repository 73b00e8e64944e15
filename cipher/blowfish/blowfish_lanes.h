#pragma once
#include <cstdint>

#include "cipher/blowfish/blowfish.h"

// One buffer of a lane: pIn and pOut may be the same.
struct BlowfishLane {
    const unsigned char* pIn;
    unsigned char* pOut;
};

// Several buffers of one length through one key schedule side by side. Each lane
// gets exactly what CBlowfish::Encrypt or Decrypt gives its buffer alone (its chain
// starting from m_nChain), but the lanes' rounds are interleaved, so that the table
// look-ups of one lane fill the waits of another: in CBC and CFB encryption each
// block waits for the one before, and a single lane leaves the processor idle.
// nLength as for Encrypt: a non-zero multiple of 8, else std::length_error.
void EncryptLanes(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength, int32_t nMode);
void DecryptLanes(const CBlowfish& bf, const BlowfishLane* pLanes, int nLanes, uint32_t nLength, int32_t nMode);
