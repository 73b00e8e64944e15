/*
 * XORs a keystream into data eight bytes at a time through memcpy, so neither pointer needs
 * alignment. The last 0 to 7 bytes are handled one at a time.
 */
#include "cipher/xor_bytes.h"

#include <cstdint>
#include <cstring>

void XorBytes(unsigned char* pData, const unsigned char* pStream, size_t nLength)
{
    size_t i = 0;
    for (; i + sizeof(uint64_t) <= nLength; i += sizeof(uint64_t)) {
        uint64_t nData, nStream;
        std::memcpy(&nData, pData + i, sizeof nData);
        std::memcpy(&nStream, pStream + i, sizeof nStream);
        nData ^= nStream;
        std::memcpy(pData + i, &nData, sizeof nData);
    }
    for (; i < nLength; ++i)
        pData[i] ^= pStream[i];
}
