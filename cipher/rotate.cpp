#include "cipher/rotate.h"

#include "cipher/byte_order.h"

// The block keystream rotates its block once per block of output, so these run
// once for every few dozen bytes of a file: a machine word at a time, with the
// bytes that do not fill a word one by one.

void RotateBufferLeft(unsigned char* pBuffer, int32_t nLength)
{
    if (nLength <= 0)
        return;
    // The top bit of the whole number wraps around to the bottom of the last byte;
    // from there each piece takes the top bit of the piece after it.
    unsigned nCarry = pBuffer[0] >> 7;
    const int32_t nWords = nLength / 8 * 8;
    for (int32_t i = nLength - 1; i >= nWords; --i) {
        const unsigned nByte = pBuffer[i];
        pBuffer[i] = static_cast<unsigned char>((nByte << 1) | nCarry);
        nCarry = nByte >> 7;
    }
    for (int32_t i = nWords - 8; i >= 0; i -= 8) {
        const uint64_t nWord = LoadBigEndian64(pBuffer + i);
        StoreBigEndian64((nWord << 1) | nCarry, pBuffer + i);
        nCarry = static_cast<unsigned>(nWord >> 63);
    }
}

void RotateBufferRight(unsigned char* pBuffer, int32_t nLength)
{
    if (nLength <= 0)
        return;
    // The bottom bit of the whole number wraps around to the top of byte 0; from
    // there each piece takes the bottom bit of the piece before it.
    uint64_t nCarry = pBuffer[nLength - 1] & 1u;
    const int32_t nWords = nLength / 8 * 8;
    for (int32_t i = 0; i < nWords; i += 8) {
        const uint64_t nWord = LoadBigEndian64(pBuffer + i);
        StoreBigEndian64((nWord >> 1) | (nCarry << 63), pBuffer + i);
        nCarry = nWord & 1u;
    }
    for (int32_t i = nWords; i < nLength; ++i) {
        const unsigned nByte = pBuffer[i];
        pBuffer[i] = static_cast<unsigned char>((nByte >> 1) | (nCarry << 7));
        nCarry = nByte & 1u;
    }
}
