#include "cipher/lfsr_cipher.h"

#include <cstring>

#include "base/secure_wipe.h"
#include "cipher/rotate.h"

namespace {

constexpr uint32_t kInitialReg1 = 0x85915AADu;
constexpr uint32_t kInitialReg2 = 0x5951FFB2u;
constexpr uint32_t kInitialReg3 = 0xDFF18268u;

// Used for a null or empty password, and when the mixing wipes out the first key byte.
constexpr unsigned char kDefaultPassword[] = {0x4D, 0x93, 0x48, 0x83, 0x3D, 0x54, 0x71, 0x01, 0xC5, 0x33, 0x99, 0x47};
constexpr size_t kDefaultPasswordLength = sizeof kDefaultPassword;

constexpr size_t kWorkSize = 256;
constexpr size_t kRegisterKeyLength = 12;

// Each pass XORs the identity table, rotated once more, over the password bytes.
void MixPassword(unsigned char* pWork, size_t nLength, int32_t nType)
{
    if (nType < 0)
        return;
    unsigned char abTable[kWorkSize];
    for (size_t i = 0; i < kWorkSize; ++i)
        abTable[i] = static_cast<unsigned char>(i);

    const bool bLeft = (nType & 1) != 0;
    // (type + 1) / 2 passes for an odd type, (type + 2) / 2 for an even one: both are
    // type / 2 + 1, which cannot overflow.
    const int32_t nPasses = nType / 2 + 1;
    for (int32_t nPass = 0; nPass < nPasses; ++nPass) {
        if (bLeft)
            RotateBufferLeft(abTable, static_cast<int32_t>(kWorkSize));
        else
            RotateBufferRight(abTable, static_cast<int32_t>(kWorkSize));
        for (size_t i = 0; i < nLength; ++i)
            pWork[i] ^= abTable[i];
    }
}

// The password mixed by the type, up to the first zero the mixing produced; the
// default password when there is none or when the mixing zeroed its first byte.
// Never empty.
std::string DeriveKeyString(const char* pszPassword, int32_t nType)
{
    const char* pszDefault = reinterpret_cast<const char*>(kDefaultPassword);
    if (pszPassword == nullptr || pszPassword[0] == '\0')
        pszPassword = pszDefault;

    // The jobs refuse passwords over 255 bytes; the cut only keeps the buffer safe.
    // The default password has no terminator of its own, hence its explicit length.
    const size_t nLength = pszPassword == pszDefault ? kDefaultPasswordLength : strnlen(pszPassword, kWorkSize - 1);
    unsigned char abWork[kWorkSize] = {};
    std::memcpy(abWork, pszPassword, nLength);

    MixPassword(abWork, nLength, nType);

    const char* pszWork = reinterpret_cast<const char*>(abWork);
    std::string strKey = abWork[0] == 0 ? std::string(pszDefault, kDefaultPasswordLength)
                                        : std::string(pszWork, strnlen(pszWork, nLength));
    SecureWipe(abWork, sizeof abWork);
    return strKey;
}

// Shifts four key bytes into a register. Each byte is sign-extended first, as the
// stored files expect: a byte of 0x80 or more sets every bit above it.
uint32_t LoadRegister(uint32_t nRegister, const char* pKey4)
{
    for (int k = 0; k < 4; ++k) {
        const int32_t nSigned = static_cast<signed char>(pKey4[k]);
        nRegister = (nRegister << 8) | static_cast<uint32_t>(nSigned);
    }
    return nRegister;
}

// A key string holds no zero byte, so a register's low byte is never zero and this
// fallback to the initial value cannot trigger; it stays as a guard for the generator.
uint32_t NonZeroOr(uint32_t nRegister, uint32_t nInitial)
{
    return nRegister != 0 ? nRegister : nInitial;
}

// A register with its constants, held in locals while a buffer is transformed (the
// buffer's bytes could alias the object's members, which would force reloads).
struct Register {
    uint32_t nValue;
    uint32_t nMask;
    uint32_t nOr;
    uint32_t nAnd;

    // The value after one shift, with feedback when bit 0 is set. Written with masks
    // instead of a branch: the bits are as good as random, so a branch would be
    // mispredicted half the time, which costs more than computing both outcomes.
    uint32_t Shifted() const
    {
        const uint32_t nFeedback = 0u - (nValue & 1u);
        return ((((nValue ^ nMask) >> 1) | nOr) & nFeedback) | (((nValue >> 1) & nAnd) & ~nFeedback);
    }
};

// Keeps nNew where nSelect is all ones and nOld where it is all zeros.
inline uint32_t Select(uint32_t nSelect, uint32_t nNew, uint32_t nOld)
{
    return (nNew & nSelect) | (nOld & ~nSelect);
}

}  // namespace

CLfsrCipher::CLfsrCipher()
    : m_nReg1(kInitialReg1), m_nReg2(kInitialReg2), m_nReg3(kInitialReg3), m_nMask1(0x58657453u), m_nMask2(0x38511274u),
      m_nMask3(0x97366917u), m_nAnd1(0x7FFFFFFFu), m_nAnd2(0x3FFFFFFFu), m_nAnd3(0x0FFFFFFFu), m_nOr1(0x80000000u),
      m_nOr2(0xC0000000u), m_nOr3(0xF0000000u)
{
}

CLfsrCipher::~CLfsrCipher()
{
    // The key string and the registers it was loaded into give the keystream away.
    SecureWipe(m_strKey);
    SecureWipe(&m_nReg1, sizeof m_nReg1);
    SecureWipe(&m_nReg2, sizeof m_nReg2);
    SecureWipe(&m_nReg3, sizeof m_nReg3);
}

void CLfsrCipher::SetKey(const char* pszPassword, int32_t nType)
{
    SecureWipe(m_strKey);
    m_strKey = DeriveKeyString(pszPassword, nType);

    // The registers load from the key string repeated to 12 bytes (or its first 12).
    char abExtended[kRegisterKeyLength];
    for (size_t k = 0; k < kRegisterKeyLength; ++k)
        abExtended[k] = m_strKey[k % m_strKey.size()];

    m_nReg1 = NonZeroOr(LoadRegister(m_nReg1, abExtended), kInitialReg1);
    m_nReg2 = NonZeroOr(LoadRegister(m_nReg2, abExtended + 4), kInitialReg2);
    m_nReg3 = NonZeroOr(LoadRegister(m_nReg3, abExtended + 8), kInitialReg3);
    SecureWipe(abExtended, sizeof abExtended);
}

void CLfsrCipher::Process(const char* pszPassword, unsigned char* pBuffer, int32_t nLength, int32_t nType)
{
    SetKey(pszPassword, nType & 0xFFF);
    XorKeystream(pBuffer, nLength);
}

void CLfsrCipher::XorKeystream(unsigned char* pBuffer, int32_t nLength)
{
    Register reg1{m_nReg1, m_nMask1, m_nOr1, m_nAnd1};
    Register reg2{m_nReg2, m_nMask2, m_nOr2, m_nAnd2};
    Register reg3{m_nReg3, m_nMask3, m_nOr3, m_nAnd3};
    int32_t i = 0;
    while (i < nLength) {
        const int32_t nEnd = ReportProgressForSegment(m_progress, i, nLength);
        for (; i < nEnd; ++i) {
            // b and c restart from the registers' bit 0 at every byte.
            uint32_t c = reg2.nValue & 1u;
            uint32_t b = reg3.nValue & 1u;
            uint32_t nOut = 0;
            for (int nBit = 0; nBit < 8; ++nBit) {
                // Register 1's bit 0 decides: set clocks register 2 (c takes its old
                // bit 0), clear clocks register 3 (b takes its old bit 0).
                const uint32_t nClock2 = 0u - (reg1.nValue & 1u);
                reg1.nValue = reg1.Shifted();
                c = Select(nClock2, reg2.nValue & 1u, c);
                b = Select(nClock2, b, reg3.nValue & 1u);
                reg2.nValue = Select(nClock2, reg2.Shifted(), reg2.nValue);
                reg3.nValue = Select(nClock2, reg3.nValue, reg3.Shifted());
                nOut = (nOut << 1) | (b ^ c);
            }
            pBuffer[i] ^= static_cast<unsigned char>(nOut);
        }
    }
    m_nReg1 = reg1.nValue;
    m_nReg2 = reg2.nValue;
    m_nReg3 = reg3.nValue;
}
