#pragma once
#include <cstdint>

// The byte orders of the trailer's recorded data length, byte by byte, whatever
// the machine's own order.

// The large trailer's length, before its rotation.
inline uint64_t LoadLittleEndian64(const unsigned char* p)
{
    uint64_t n = 0;
    for (int k = 7; k >= 0; --k)
        n = (n << 8) | p[k];
    return n;
}

inline void StoreLittleEndian64(uint64_t n, unsigned char* p)
{
    for (int k = 0; k < 8; ++k)
        p[k] = static_cast<unsigned char>(n >> (8 * k));
}

// The small trailer's length keeps an order of its own: bits 16-23, 8-15, 0-7,
// then 24-31.
inline uint32_t LoadSmallTrailerLength(const unsigned char* p)
{
    return (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | uint32_t{p[2]};
}

inline void StoreSmallTrailerLength(uint32_t n, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(n >> 16);
    p[1] = static_cast<unsigned char>(n >> 8);
    p[2] = static_cast<unsigned char>(n);
    p[3] = static_cast<unsigned char>(n >> 24);
}
