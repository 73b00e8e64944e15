#include "cipher/crc32.h"

#include <array>

namespace {

// The reflected IEEE 802.3 polynomial, as zlib uses it.
constexpr uint32_t kPolynomial = 0xEDB88320u;

constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (c >> 1) ^ kPolynomial : c >> 1;
        table[n] = c;
    }
    return table;
}

// Built once at compile time; the results are those of a table made per call.
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

uint32_t Crc32(const unsigned char* pData, int32_t nLength)
{
    if (nLength <= 0)
        return 0;
    uint32_t nCrc = 0xFFFFFFFFu;
    for (int32_t i = 0; i < nLength; ++i)
        nCrc = (nCrc >> 8) ^ kCrcTable[(nCrc ^ pData[i]) & 0xFFu];
    return ~nCrc;
}
