#include "cipher/lfsr_byte_stepper.h"

#include <bit>
#include <memory>

#include "cipher/lfsr_cipher.h"

namespace {

// One register's constants, as CLfsrCipher holds them.
struct RegisterConstants {
    uint32_t nMask;
    uint32_t nOr;
    uint32_t nAnd;

    // One clock, exactly as the generator's bit loop does it.
    uint32_t Clock(uint32_t nValue) const
    {
        return (nValue & 1u) ? ((nValue ^ nMask) >> 1) | nOr : (nValue >> 1) & nAnd;
    }
};

// n clocks of a register are linear apart from the feedback, which only the low n bits
// decide: clock^n(r) = ((r >> n) AND keep[n]) XOR feedback[n][r AND 0xFF].
struct MultiClockTable {
    uint32_t anKeep[9];
    uint32_t anFeedback[9][256];

    explicit MultiClockTable(const RegisterConstants& reg)
    {
        for (int n = 0; n <= 8; ++n) {
            // Each shift without feedback clears the bits outside nAnd, so after n
            // shifts nAnd shifted n - 1 times survives; no clock keeps everything.
            anKeep[n] = n == 0 ? ~0u : reg.nAnd >> (n - 1);
            const uint32_t nLowBits = (1u << n) - 1u;
            for (uint32_t b = 0; b < 256; ++b) {
                uint32_t nValue = b & nLowBits;
                for (int k = 0; k < n; ++k)
                    nValue = reg.Clock(nValue);
                anFeedback[n][b] = nValue;
            }
        }
    }

    uint32_t Clock(uint32_t nValue, uint32_t nClocks) const
    {
        return ((nValue >> nClocks) & anKeep[nClocks]) ^ anFeedback[nClocks][nValue & 0xFFu];
    }
};

struct StepperTables {
    // Register 1 after 8 clocks: (r >> 8) XOR anReg1Feedback[r AND 0xFF].
    uint32_t anReg1Feedback[256];
    // For register 1's low byte: bit 7 - k set when clock k goes to register 2.
    unsigned char abChoice[256];
    unsigned char abReg2Clocks[256];  // popcount of the choice
    MultiClockTable reg2;
    MultiClockTable reg3;
    // The 8 bits c (register 2's side) and b (register 3's side) of a keystream byte,
    // by choice byte and the register's low byte, output order (first bit in bit 7).
    unsigned char abReg2Bits[256][256];
    unsigned char abReg3Bits[256][256];

    StepperTables(const RegisterConstants& reg1, const RegisterConstants& reg2Constants,
                  const RegisterConstants& reg3Constants)
        : reg2(reg2Constants), reg3(reg3Constants)
    {
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t nValue = b;
            unsigned nChoice = 0;
            for (int k = 0; k < 8; ++k) {
                nChoice = (nChoice << 1) | (nValue & 1u);
                nValue = reg1.Clock(nValue);
            }
            anReg1Feedback[b] = nValue;
            abChoice[b] = static_cast<unsigned char>(nChoice);
            abReg2Clocks[b] = static_cast<unsigned char>(std::popcount(nChoice));
        }
        for (uint32_t nChoice = 0; nChoice < 256; ++nChoice) {
            for (uint32_t b = 0; b < 256; ++b) {
                abReg2Bits[nChoice][b] = SideBits(reg2Constants, nChoice, b);
                abReg3Bits[nChoice][b] = SideBits(reg3Constants, ~nChoice & 0xFFu, b);
            }
        }
    }

    // The generator's bit for one side: it starts as the register's bit 0 and takes the
    // register's old bit 0 whenever the register is clocked. Only the low byte matters
    // for up to 8 clocks.
    static unsigned char SideBits(const RegisterConstants& reg, uint32_t nClockedAt, uint32_t nLowByte)
    {
        uint32_t nValue = nLowByte;
        uint32_t nBit = nValue & 1u;
        uint32_t nOut = 0;
        for (int k = 7; k >= 0; --k) {
            if ((nClockedAt >> k) & 1u) {
                nBit = nValue & 1u;
                nValue = reg.Clock(nValue);
            }
            nOut = (nOut << 1) | nBit;
        }
        return static_cast<unsigned char>(nOut);
    }
};

const StepperTables& TablesFor(const RegisterConstants& reg1, const RegisterConstants& reg2,
                               const RegisterConstants& reg3)
{
    // Built once from the fixed masks; about 150 KB, shared by every job.
    static const std::unique_ptr<const StepperTables> tables = std::make_unique<const StepperTables>(reg1, reg2, reg3);
    return *tables;
}

}  // namespace

void LfsrXorKeystream(CLfsrCipher& cipher, unsigned char* pBuffer, int32_t nLength)
{
    const StepperTables& t = TablesFor(RegisterConstants{cipher.m_nMask1, cipher.m_nOr1, cipher.m_nAnd1},
                                       RegisterConstants{cipher.m_nMask2, cipher.m_nOr2, cipher.m_nAnd2},
                                       RegisterConstants{cipher.m_nMask3, cipher.m_nOr3, cipher.m_nAnd3});
    uint32_t nReg1 = cipher.m_nReg1, nReg2 = cipher.m_nReg2, nReg3 = cipher.m_nReg3;
    for (int32_t i = 0; i < nLength; ++i) {
        const uint32_t nLow1 = nReg1 & 0xFFu;
        const uint32_t nChoice = t.abChoice[nLow1];
        const uint32_t nClocks2 = t.abReg2Clocks[nLow1];
        pBuffer[i] ^=
            static_cast<unsigned char>(t.abReg2Bits[nChoice][nReg2 & 0xFFu] ^ t.abReg3Bits[nChoice][nReg3 & 0xFFu]);
        nReg1 = (nReg1 >> 8) ^ t.anReg1Feedback[nLow1];
        nReg2 = t.reg2.Clock(nReg2, nClocks2);
        nReg3 = t.reg3.Clock(nReg3, 8 - nClocks2);
    }
    cipher.m_nReg1 = nReg1;
    cipher.m_nReg2 = nReg2;
    cipher.m_nReg3 = nReg3;
}
