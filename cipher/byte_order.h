#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

// The byte orders of the numbers that the engines read and write, byte by byte,
// whatever the machine's own order. The trailer's own are in format/trailer_byte_order.h.

// Blowfish's halves: big-endian, the byte order of the published test vectors.
inline uint32_t LoadBigEndian(const unsigned char* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

inline void StoreBigEndian(uint32_t n, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(n >> 24);
    p[1] = static_cast<unsigned char>(n >> 16);
    p[2] = static_cast<unsigned char>(n >> 8);
    p[3] = static_cast<unsigned char>(n);
}

// Eight bytes of a rotated block at a time, byte 0 the most significant. One
// load and a byte swap, even where the build leaves byte loops unmerged (the
// fuzzing build counts every loop's turns).
inline uint64_t LoadBigEndian64(const unsigned char* p)
{
    uint64_t n;
    std::memcpy(&n, p, sizeof n);
    if constexpr (std::endian::native == std::endian::little)
        n = __builtin_bswap64(n);
    return n;
}

inline void StoreBigEndian64(uint64_t n, unsigned char* p)
{
    if constexpr (std::endian::native == std::endian::little)
        n = __builtin_bswap64(n);
    std::memcpy(p, &n, sizeof n);
}

// MD5's words and bit count.
inline uint32_t LoadLittleEndian(const unsigned char* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline void StoreLittleEndian(uint32_t n, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(n);
    p[1] = static_cast<unsigned char>(n >> 8);
    p[2] = static_cast<unsigned char>(n >> 16);
    p[3] = static_cast<unsigned char>(n >> 24);
}
