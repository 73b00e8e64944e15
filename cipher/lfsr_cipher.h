#pragma once
#include <cstdint>
#include <string>

#include "progress.h"

// Method 1: three 32-bit LFSRs, register 1 choosing which of the other two is clocked.
class CLfsrCipher {
public:
    CLfsrCipher();
    virtual ~CLfsrCipher();

    // Derives the key from pszPassword (zero-terminated, may be null) and the
    // low 12 bits of nType, then XORs nLength bytes of pBuffer with the keystream.
    void Process(const char* pszPassword, unsigned char* pBuffer, int32_t nLength, int32_t nType);
    void SetKey(const char* pszPassword, int32_t nType);
    // Process's generator alone: XORs nLength bytes of pBuffer with the keystream
    // from the registers as they stand, reporting progress, and leaves the
    // registers where the keystream ends.
    void XorKeystream(unsigned char* pBuffer, int32_t nLength);

    // Where Process and XorKeystream report their progress: set by the caller.
    ProgressState m_progress;

private:
    // The table-driven generator steps the same registers with the same masks.
    friend void LfsrXorKeystream(CLfsrCipher& cipher, unsigned char* pBuffer, int32_t nLength);
    // The tests' view of the key string and the registers (defined by the tests only).
    friend struct CipherTestSeam;

    std::string m_strKey;
    uint32_t m_nReg1, m_nReg2, m_nReg3;
    uint32_t m_nMask1, m_nMask2, m_nMask3;
    uint32_t m_nAnd1, m_nAnd2, m_nAnd3;
    uint32_t m_nOr1, m_nOr2, m_nOr3;
};
