#pragma once
#include <cstdint>

// The buffer mode of Encrypt and Decrypt. Any other value, which only a cast
// can make, runs as ECB.
enum class BlowfishMode : int32_t { Ecb = 0, Cbc = 1, Cfb = 2 };

// What code that runs the rounds itself (the lanes) reads of a CBlowfish: its
// subkeys, its boxes and its initial chaining block, read-only and valid as long
// as the object is.
struct BlowfishSchedule {
    const uint32_t (&P)[18];
    const uint32_t (&S)[4][256];
    const uint32_t (&nChain)[2];
};

// Blowfish whose key set-up first rotates the key bits by an amount taken from
// a cipher type, and which falls back to a fixed key for an empty one.
class CBlowfish {
public:
    // pIV: the initial chaining block as (left, right); null means all zero.
    CBlowfish(const unsigned char* pKey, uint32_t nKeyLength, int32_t nType, const uint32_t* pIV);
    // Wipes the key schedule: the subkeys and boxes are as good as the key.
    ~CBlowfish();
    CBlowfish(const CBlowfish&) = default;
    CBlowfish& operator=(const CBlowfish&) = default;

    void Initialize(const unsigned char* pKey, uint32_t nKeyLength, int32_t nType);

    // nLength must be a non-zero multiple of 8, else std::length_error
    // ("Incorrect buffer length") is thrown before anything is touched.
    // pIn and pOut may be the same buffer. Every call restarts the chain.
    void Encrypt(const unsigned char* pIn, unsigned char* pOut, uint32_t nLength, BlowfishMode mode) const;
    void Decrypt(const unsigned char* pIn, unsigned char* pOut, uint32_t nLength, BlowfishMode mode) const;

    void Encipher(uint32_t& nLeft, uint32_t& nRight) const;
    void Decipher(uint32_t& nLeft, uint32_t& nRight) const;

    BlowfishSchedule Schedule() const { return {m_P, m_S, m_nChain}; }

private:
    uint32_t m_nChain[2];  // the initial chaining block; every call starts from it
    uint32_t m_P[18];
    uint32_t m_S[4][256];
};

// The 18-byte key used when none is given; the file job also derives its mask from it.
extern const unsigned char g_abBlowfishDefaultKey[18];
