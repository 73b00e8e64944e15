#pragma once
#include <cstdint>

// The random bytes of the trailer (whitening byte and padding). The generator is
// the classic C runtime's linear congruential one, starting from its initial
// state in every job, so that the same settings always give the same bytes and
// outputs can be compared with any other writer of the format.
class CRuntimeRandom {
public:
    // A value from 0 to 32767, as the runtime's rand() returns it.
    int32_t Next()
    {
        m_nState = m_nState * 214013u + 2531011u;
        return static_cast<int32_t>((m_nState >> 16) & 0x7FFFu);
    }

    unsigned char NextByte() { return static_cast<unsigned char>(Next() % 256); }

private:
    uint32_t m_nState = 1;
};
