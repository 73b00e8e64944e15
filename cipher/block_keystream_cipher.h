#pragma once
#include <cstdint>

#include "progress.h"

// Method 0: a 64/128/256-byte keystream block built from chained MD5 digests of
// the key, XORed over the data and rotated one bit after every full pass.
class CBlockKeystreamCipher {
public:
    CBlockKeystreamCipher(const unsigned char* pKey, uint32_t nKeyLength, int32_t nType);
    // Wipes the keystream block.
    ~CBlockKeystreamCipher();
    CBlockKeystreamCipher(const CBlockKeystreamCipher&) = default;
    CBlockKeystreamCipher& operator=(const CBlockKeystreamCipher&) = default;

    void MakeBlock(unsigned char* pKey, uint32_t nKeyLength, int32_t nType, int32_t nBlockSize);
    void Process(unsigned char* pData, int32_t nLength);

    // Where Process reports its progress: set by the caller.
    ProgressState m_progress;

private:
    // The tests' view of the block and its sizes (defined by the tests only).
    friend struct CipherTestSeam;

    unsigned char m_abBlock[256];
    int32_t m_nBlockSize;
    int32_t m_nKeyLen;
};
