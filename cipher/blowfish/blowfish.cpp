/*
 * Blowfish with a type-dependent key set-up. Initialize cuts or replaces the key, rotates its
 * bits, XORs it into a fresh copy of the initial P-array, then rebuilds P and S by chained
 * encipherments of a zero block. Encipher and Decipher run sixteen rounds as eight RoundPair calls
 * over the same P, in opposite orders. Encrypt and Decrypt check the length, copy the stored
 * chaining block and hand the buffer to one ECB, CBC or CFB loop that moves 8-byte blocks as
 * big-endian word pairs. Nothing changes the object after set-up, so every buffer starts the chain
 * afresh.
 */
#include "cipher/blowfish/blowfish.h"

#include <cstring>
#include <stdexcept>

#include "base/secure_wipe.h"
#include "cipher/blowfish/blowfish_tables.h"
#include "cipher/byte_order.h"
#include "cipher/rotate.h"

// Stands in for a null or zero-length key in Initialize, which then uses all 18 bytes as the key.
const unsigned char g_abBlowfishDefaultKey[18] = {0xBB, 0x38, 0xE7, 0xA0, 0x5E, 0x2A, 0xCB, 0x79, 0x60,
                                                  0x1B, 0x32, 0xEE, 0x3B, 0x4A, 0x8B, 0x77, 0x16, 0x99};

namespace {

// Longer keys are cut to 56 bytes; this also sizes Initialize's stack copy of the key.
constexpr uint32_t kMaxKeyLength = 56;
constexpr uint32_t kBlockSize = 8;

struct Block {
    uint32_t nLeft;
    uint32_t nRight;
};

// Bytes 01 02 03 04 05 06 07 08 give nLeft 0x01020304 and nRight 0x05060708; WordsToBlock writes
// them back in the same order.
inline Block BlockToWords(const unsigned char* p)
{
    return {LoadBigEndian(p), LoadBigEndian(p + 4)};
}

inline void WordsToBlock(const Block& block, unsigned char* p)
{
    StoreBigEndian(block.nLeft, p);
    StoreBigEndian(block.nRight, p + 4);
}

// Each byte of x, top byte first, indexes S[0] to S[3], and the four words are mixed by add, XOR,
// add, all modulo 2^32.
inline uint32_t F(const uint32_t (&S)[4][256], uint32_t x)
{
    return ((S[0][x >> 24] + S[1][(x >> 16) & 0xFF]) ^ S[2][(x >> 8) & 0xFF]) + S[3][x & 0xFF];
}

// Two rounds: R takes F(L) and subkey nFirst, then L takes F(R) and subkey nSecond.
// The subkey is XORed in first, off the chain of dependent rounds, so that only one
// XOR follows each F (which matters for CBC and CFB, where blocks cannot overlap).
inline void RoundPair(const uint32_t (&S)[4][256], uint32_t& L, uint32_t& R, uint32_t nFirst, uint32_t nSecond)
{
    R = (R ^ nFirst) ^ F(S, L);
    L = (L ^ nSecond) ^ F(S, R);
}

void CheckLength(uint32_t nLength)
{
    if (nLength == 0 || nLength % kBlockSize != 0)
        throw std::length_error("Incorrect buffer length");
}

// Rotates the key bits ((type AND 0xFF) + 1) / 2 times; the parity of the whole type picks the direction.
void RotateKey(unsigned char* pKey, uint32_t nLength, int32_t nType)
{
    // Example: type 0x103 gives (3 + 1) / 2 = 2 left rotations, type 2 gives one right rotation,
    // type 0 none.
    const int32_t nRotations = ((nType & 0xFF) + 1) / 2;
    const bool bLeft = (nType & 1) != 0;
    for (int32_t i = 0; i < nRotations; ++i) {
        if (bLeft)
            RotateBufferLeft(pKey, static_cast<int32_t>(nLength));
        else
            RotateBufferRight(pKey, static_cast<int32_t>(nLength));
    }
}

// Cycles through the key bytes, four to a word, most significant first.
void XorKeyIntoSubkeys(uint32_t (&P)[18], const unsigned char* pKey, uint32_t nKeyLength)
{
    uint32_t nKeyPos = 0;
    for (uint32_t& nSubkey : P) {
        uint32_t nWord = 0;
        for (int k = 0; k < 4; ++k) {
            // nKeyLength is never zero here, because Initialize swaps an empty key for the
            // default; with a 5-byte key, P[0] takes bytes 0-3 and P[1] takes bytes 4, 0, 1, 2.
            nWord = (nWord << 8) | pKey[nKeyPos];
            nKeyPos = (nKeyPos + 1) % nKeyLength;
        }
        nSubkey ^= nWord;
    }
}

// The 521 chained encipherments of the all-zero block that replace the P-array and
// then the S-boxes of bf (P and S), two words at a time, each with the subkeys as
// they stand.
void ReplaceSubkeysByEncipherments(const CBlowfish& bf, uint32_t (&P)[18], uint32_t (&S)[4][256])
{
    // L and R carry from each encipherment into the next, so every new pair of words depends on
    // all the pairs before it.
    uint32_t L = 0, R = 0;
    for (int i = 0; i < 18; i += 2) {
        bf.Encipher(L, R);
        P[i] = L;
        P[i + 1] = R;
    }
    for (auto& box : S) {
        for (int i = 0; i < 256; i += 2) {
            bf.Encipher(L, R);
            box[i] = L;
            box[i + 1] = R;
        }
    }
}

}  // namespace

CBlowfish::CBlowfish(const unsigned char* pKey, uint32_t nKeyLength, int32_t nType, const uint32_t* pIV)
{
    // With no pIV the chain is all zero; the type is cut to its low 12 bits before the key set-up
    // sees it.
    m_nChain[0] = pIV ? pIV[0] : 0;
    m_nChain[1] = pIV ? pIV[1] : 0;
    Initialize(pKey, nKeyLength, nType & 0xFFF);
}

CBlowfish::~CBlowfish()
{
    SecureWipe(m_P, sizeof m_P);
    SecureWipe(m_S, sizeof m_S);
    SecureWipe(m_nChain, sizeof m_nChain);
}

void CBlowfish::Initialize(const unsigned char* pKey, uint32_t nKeyLength, int32_t nType)
{
    if (nKeyLength > kMaxKeyLength)
        nKeyLength = kMaxKeyLength;
    if (pKey == nullptr || nKeyLength == 0) {
        pKey = g_abBlowfishDefaultKey;
        nKeyLength = sizeof g_abBlowfishDefaultKey;
    }
    // Working copy: rotation must not change the caller's key, and the copy is wiped as soon as
    // the key is XORed in.
    unsigned char abKey[kMaxKeyLength];
    std::memcpy(abKey, pKey, nKeyLength);
    RotateKey(abKey, nKeyLength, nType);

    // Both tables start again from the initial constants, so calling Initialize on a keyed object
    // gives the same schedule as a fresh one; the chain is left as it was.
    std::memcpy(m_P, g_anBlowfishInitialP, sizeof m_P);
    std::memcpy(m_S, g_anBlowfishInitialS, sizeof m_S);

    XorKeyIntoSubkeys(m_P, abKey, nKeyLength);
    SecureWipe(abKey, sizeof abKey);
    // Must follow the XOR, because Encipher reads m_P and m_S while they are being replaced.
    ReplaceSubkeysByEncipherments(*this, m_P, m_S);
}

void CBlowfish::Encipher(uint32_t& nLeft, uint32_t& nRight) const
{
    const uint32_t* P = m_P;
    // P[0] whitens the left half before the first round; the last step swaps the halves back and
    // whitens with P[17].
    uint32_t L = nLeft ^ P[0];
    uint32_t R = nRight;
    RoundPair(m_S, L, R, P[1], P[2]);
    RoundPair(m_S, L, R, P[3], P[4]);
    RoundPair(m_S, L, R, P[5], P[6]);
    RoundPair(m_S, L, R, P[7], P[8]);
    RoundPair(m_S, L, R, P[9], P[10]);
    RoundPair(m_S, L, R, P[11], P[12]);
    RoundPair(m_S, L, R, P[13], P[14]);
    RoundPair(m_S, L, R, P[15], P[16]);
    nLeft = R ^ P[17];
    nRight = L;
}

void CBlowfish::Decipher(uint32_t& nLeft, uint32_t& nRight) const
{
    const uint32_t* P = m_P;
    // The same rounds with the subkeys reversed, P[17] first and P[0] last, undo Encipher.
    uint32_t L = nLeft ^ P[17];
    uint32_t R = nRight;
    RoundPair(m_S, L, R, P[16], P[15]);
    RoundPair(m_S, L, R, P[14], P[13]);
    RoundPair(m_S, L, R, P[12], P[11]);
    RoundPair(m_S, L, R, P[10], P[9]);
    RoundPair(m_S, L, R, P[8], P[7]);
    RoundPair(m_S, L, R, P[6], P[5]);
    RoundPair(m_S, L, R, P[4], P[3]);
    RoundPair(m_S, L, R, P[2], P[1]);
    nLeft = R ^ P[0];
    nRight = L;
}

namespace {

// Each mode reads a block completely before writing its output, so pIn may equal pOut.
// The chain is a copy of the initial chaining block: every call starts the chain afresh.

void EncryptEcb(const CBlowfish& bf, const unsigned char* pIn, unsigned char* pOut, uint32_t nLength)
{
    // Each block is enciphered on its own, so equal plaintext blocks give equal ciphertext blocks.
    for (uint32_t nPos = 0; nPos < nLength; nPos += kBlockSize) {
        Block block = BlockToWords(pIn + nPos);
        bf.Encipher(block.nLeft, block.nRight);
        WordsToBlock(block, pOut + nPos);
    }
}

void DecryptEcb(const CBlowfish& bf, const unsigned char* pIn, unsigned char* pOut, uint32_t nLength)
{
    for (uint32_t nPos = 0; nPos < nLength; nPos += kBlockSize) {
        Block block = BlockToWords(pIn + nPos);
        bf.Decipher(block.nLeft, block.nRight);
        WordsToBlock(block, pOut + nPos);
    }
}

void EncryptCbc(const CBlowfish& bf, Block chain, const unsigned char* pIn, unsigned char* pOut, uint32_t nLength)
{
    for (uint32_t nPos = 0; nPos < nLength; nPos += kBlockSize) {
        const Block plain = BlockToWords(pIn + nPos);
        // The previous ciphertext, or the initial block, is XORed into the plaintext before
        // encipherment, and the result is both the output and the next chain.
        chain.nLeft ^= plain.nLeft;
        chain.nRight ^= plain.nRight;
        bf.Encipher(chain.nLeft, chain.nRight);
        WordsToBlock(chain, pOut + nPos);
    }
}

void DecryptCbc(const CBlowfish& bf, Block chain, const unsigned char* pIn, unsigned char* pOut, uint32_t nLength)
{
    for (uint32_t nPos = 0; nPos < nLength; nPos += kBlockSize) {
        // The ciphertext is kept before the output is written, because with pIn equal to pOut the
        // write would overwrite the next chain.
        const Block cipher = BlockToWords(pIn + nPos);
        Block plain = cipher;
        bf.Decipher(plain.nLeft, plain.nRight);
        plain.nLeft ^= chain.nLeft;
        plain.nRight ^= chain.nRight;
        chain = cipher;
        WordsToBlock(plain, pOut + nPos);
    }
}

void EncryptCfb(const CBlowfish& bf, Block chain, const unsigned char* pIn, unsigned char* pOut, uint32_t nLength)
{
    for (uint32_t nPos = 0; nPos < nLength; nPos += kBlockSize) {
        const Block plain = BlockToWords(pIn + nPos);
        // CFB enciphers the chain rather than the data, and the resulting ciphertext becomes the
        // next chain.
        bf.Encipher(chain.nLeft, chain.nRight);
        chain.nLeft ^= plain.nLeft;
        chain.nRight ^= plain.nRight;
        WordsToBlock(chain, pOut + nPos);
    }
}

void DecryptCfb(const CBlowfish& bf, Block chain, const unsigned char* pIn, unsigned char* pOut, uint32_t nLength)
{
    for (uint32_t nPos = 0; nPos < nLength; nPos += kBlockSize) {
        const Block cipher = BlockToWords(pIn + nPos);
        // Decryption also calls Encipher, since the same keystream is XORed off again.
        bf.Encipher(chain.nLeft, chain.nRight);
        const Block plain{cipher.nLeft ^ chain.nLeft, cipher.nRight ^ chain.nRight};
        chain = cipher;
        WordsToBlock(plain, pOut + nPos);
    }
}

}  // namespace

void CBlowfish::Encrypt(const unsigned char* pIn, unsigned char* pOut, uint32_t nLength, BlowfishMode mode) const
{
    // Checked before the chain is copied or anything is written, so a bad length leaves the output
    // untouched.
    CheckLength(nLength);
    const Block chain{m_nChain[0], m_nChain[1]};
    switch (mode) {
    case BlowfishMode::Cbc: EncryptCbc(*this, chain, pIn, pOut, nLength); break;
    case BlowfishMode::Cfb: EncryptCfb(*this, chain, pIn, pOut, nLength); break;
    default: EncryptEcb(*this, pIn, pOut, nLength); break;
    }
}

void CBlowfish::Decrypt(const unsigned char* pIn, unsigned char* pOut, uint32_t nLength, BlowfishMode mode) const
{
    CheckLength(nLength);
    const Block chain{m_nChain[0], m_nChain[1]};
    switch (mode) {
    case BlowfishMode::Cbc: DecryptCbc(*this, chain, pIn, pOut, nLength); break;
    case BlowfishMode::Cfb: DecryptCfb(*this, chain, pIn, pOut, nLength); break;
    default: DecryptEcb(*this, pIn, pOut, nLength); break;
    }
}
