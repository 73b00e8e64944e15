#pragma once
#include <cstdint>

#include "cipher/blowfish/blowfish.h"

// The S-boxes as a lane kernel's F reads them. Most kernels read the key
// schedule's own; one that wants them laid out otherwise brings its own type,
// made once per call from the same CBlowfish.
struct ScheduleBoxes {
    explicit ScheduleBoxes(const CBlowfish& bf) : S(bf.Schedule().S) {}
    const uint32_t (&S)[4][256];
};
