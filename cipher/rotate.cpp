#include "cipher/rotate.h"

void RotateBufferLeft(unsigned char* pBuffer, int32_t nLength)
{
    if (nLength <= 0)
        return;
    // The top bit of the whole number wraps around to the bottom of the last byte.
    unsigned nCarry = pBuffer[0] >> 7;
    for (int32_t i = nLength - 1; i >= 0; --i) {
        const unsigned nByte = pBuffer[i];
        pBuffer[i] = static_cast<unsigned char>((nByte << 1) | nCarry);
        nCarry = nByte >> 7;
    }
}

void RotateBufferRight(unsigned char* pBuffer, int32_t nLength)
{
    if (nLength <= 0)
        return;
    // The bottom bit of the whole number wraps around to the top of byte 0.
    unsigned nCarry = pBuffer[nLength - 1] & 1u;
    for (int32_t i = 0; i < nLength; ++i) {
        const unsigned nByte = pBuffer[i];
        pBuffer[i] = static_cast<unsigned char>((nByte >> 1) | (nCarry << 7));
        nCarry = nByte & 1u;
    }
}
