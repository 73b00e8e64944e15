#include "res/catalogue_scramble.h"

#include <cstdint>

void ScrambleCatalogueBytes(std::span<unsigned char> bytes)
{
    // xorshift32: no zero state, a period far beyond any catalogue's length.
    uint32_t nState = 0x5A17C0DEu;
    for (unsigned char& b : bytes) {
        nState ^= nState << 13;
        nState ^= nState >> 17;
        nState ^= nState << 5;
        b = static_cast<unsigned char>(b ^ (nState >> 24));
    }
}
