#pragma once
#include <cstdint>

struct Md5Context {
    uint32_t state[4];
    uint32_t count[2];  // bit count, low word first
    unsigned char buffer[64];
};

// MD5 as RFC 1321 has it, with one twist its users rely on: the context is
// initialised only at construction and zeroed by every digest, so every digest
// after the first on one object starts from the all-zero state.
class CMd5 {
public:
    CMd5();
    ~CMd5();
    CMd5(const CMd5&) = delete;
    CMd5& operator=(const CMd5&) = delete;

    void Digest(const unsigned char* pData, uint32_t nLength, unsigned char* pOut16);

private:
    void Init();
    void Update(const unsigned char* pData, uint32_t nLength);
    void Final(unsigned char* pOut16);
    void Transform(const unsigned char* pBlock64);

    Md5Context m_ctx;
};
