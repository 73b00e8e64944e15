#include "cipher/lfsr_cipher.h"

#include <cstring>

#include "cipher/rotate.h"

namespace {

constexpr uint32_t kInitialReg1 = 0x85915AADu;
constexpr uint32_t kInitialReg2 = 0x5951FFB2u;
constexpr uint32_t kInitialReg3 = 0xDFF18268u;

// Used for a null or empty password, and when the mixing wipes out the first key byte.
constexpr unsigned char kDefaultPassword[] = {0x4D, 0x93, 0x48, 0x83, 0x3D, 0x54,
                                              0x71, 0x01, 0xC5, 0x33, 0x99, 0x47};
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
    const int32_t nPasses = bLeft ? (nType + 1) / 2 : (nType + 2) / 2;
    for (int32_t nPass = 0; nPass < nPasses; ++nPass) {
        if (bLeft)
            RotateBufferLeft(abTable, static_cast<int32_t>(kWorkSize));
        else
            RotateBufferRight(abTable, static_cast<int32_t>(kWorkSize));
        for (size_t i = 0; i < nLength; ++i)
            pWork[i] ^= abTable[i];
    }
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

// Clocks one of the two data registers and returns its old bit 0.
inline uint32_t ClockRegister(uint32_t& nReg, uint32_t nMask, uint32_t nOr, uint32_t nAnd)
{
    const uint32_t nBit = nReg & 1u;
    nReg = nBit ? ((nReg ^ nMask) >> 1) | nOr : (nReg >> 1) & nAnd;
    return nBit;
}

} // namespace

CLfsrCipher::CLfsrCipher()
    : m_nReg1(kInitialReg1), m_nReg2(kInitialReg2), m_nReg3(kInitialReg3),
      m_nMask1(0x58657453u), m_nMask2(0x38511274u), m_nMask3(0x97366917u),
      m_nAnd1(0x7FFFFFFFu), m_nAnd2(0x3FFFFFFFu), m_nAnd3(0x0FFFFFFFu),
      m_nOr1(0x80000000u), m_nOr2(0xC0000000u), m_nOr3(0xF0000000u)
{
}

CLfsrCipher::~CLfsrCipher() = default;

void CLfsrCipher::SetKey(const char* pszPassword, int32_t nType)
{
    const char* pszDefault = reinterpret_cast<const char*>(kDefaultPassword);
    if (pszPassword == nullptr || pszPassword[0] == '\0')
        pszPassword = pszDefault;

    // The jobs refuse passwords over 255 bytes; the cut only keeps the buffer safe.
    // The default password has no terminator of its own, hence its explicit length.
    const size_t nLength = pszPassword == pszDefault ? kDefaultPasswordLength
                                                     : strnlen(pszPassword, kWorkSize - 1);
    unsigned char abWork[kWorkSize] = {};
    std::memcpy(abWork, pszPassword, nLength);

    MixPassword(abWork, nLength, nType);

    // The key string ends at the first zero the mixing produced.
    if (abWork[0] == 0)
        m_strKey.assign(pszDefault, kDefaultPasswordLength);
    else
        m_strKey.assign(reinterpret_cast<const char*>(abWork), strnlen(reinterpret_cast<const char*>(abWork), nLength));

    std::string strExtended = m_strKey;
    for (size_t i = 0; strExtended.size() < kRegisterKeyLength; ++i)
        strExtended.push_back(strExtended[i]);

    m_nReg1 = LoadRegister(m_nReg1, strExtended.data());
    m_nReg2 = LoadRegister(m_nReg2, strExtended.data() + 4);
    m_nReg3 = LoadRegister(m_nReg3, strExtended.data() + 8);
    if (m_nReg1 == 0)
        m_nReg1 = kInitialReg1;
    if (m_nReg2 == 0)
        m_nReg2 = kInitialReg2;
    if (m_nReg3 == 0)
        m_nReg3 = kInitialReg3;
}

void CLfsrCipher::GetKey(std::string& strKey) const
{
    strKey = m_strKey;
}

void CLfsrCipher::Process(const char* pszPassword, unsigned char* pBuffer, int32_t nLength, int32_t nType)
{
    SetKey(pszPassword, nType & 0xFFF);

    // The registers live in locals for the byte loop and go back to the object at the end.
    uint32_t nReg1 = m_nReg1, nReg2 = m_nReg2, nReg3 = m_nReg3;
    int32_t i = 0;
    while (i < nLength) {
        const int32_t nEnd = ReportProgressForSegment(m_progress, i, nLength);
        for (; i < nEnd; ++i) {
            // b and c restart from the registers' bit 0 at every byte.
            uint32_t c = nReg2 & 1u;
            uint32_t b = nReg3 & 1u;
            uint32_t nOut = 0;
            for (int nBit = 0; nBit < 8; ++nBit) {
                if (nReg1 & 1u) {
                    nReg1 = ((nReg1 ^ m_nMask1) >> 1) | m_nOr1;
                    c = ClockRegister(nReg2, m_nMask2, m_nOr2, m_nAnd2);
                } else {
                    nReg1 = (nReg1 >> 1) & m_nAnd1;
                    b = ClockRegister(nReg3, m_nMask3, m_nOr3, m_nAnd3);
                }
                nOut = (nOut << 1) | (b ^ c);
            }
            pBuffer[i] ^= static_cast<unsigned char>(nOut);
        }
    }
    m_nReg1 = nReg1;
    m_nReg2 = nReg2;
    m_nReg3 = nReg3;
}
