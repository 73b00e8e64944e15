#pragma once
#include <cstdint>

// Blowfish's initial P-array and S-boxes, copied into every object by its key set-up.
extern const uint32_t g_anBlowfishInitialP[18];
extern const uint32_t g_anBlowfishInitialS[4][256];
