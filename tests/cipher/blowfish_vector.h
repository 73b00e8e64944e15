#pragma once
#include <cstdint>

#include "cipher/blowfish/blowfish.h"
#include "testkit/vector_file.h"

// One record of blowfish.vec, ready for the engines: the mode from its section,
// the chaining block (all zero where the record has none) also as big-endian halves.
struct BlowfishVector {
    BlowfishMode mode;
    Bytes key;
    Bytes iv;
    uint32_t anIV[2];
    Bytes in;
    Bytes out;

    // Type 0 rotates no key bits: the published vectors' own Blowfish.
    CBlowfish Engine() const;
};

// Throws std::runtime_error naming the record when its chaining block is not 8 bytes.
BlowfishVector ReadBlowfishVector(const VectorRecord& record);
