/*
 * Builds a keystream block from a key and XORs it over data. The constructor copies the key, or
 * the assembled default when none is given, and hands the copy to MakeBlock. MakeBlock shuffles
 * and rotates the copy according to the type, then fills m_abBlock with chained MD5 digests, each
 * rotated by an amount taken from the CRC32 of the digest before it. Process XORs the block over
 * the data from a fresh working copy, rotating that copy after each full pass, and reports
 * progress through m_progress as it goes.
 */
#include "cipher/block_keystream_cipher.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/secure_wipe.h"
#include "cipher/crc32.h"
#include "cipher/md5.h"
#include "cipher/rotate.h"
#include "cipher/xor_bytes.h"

namespace {

constexpr uint32_t kDefaultKeyLength = 30;
constexpr int32_t kDigestSize = 16;

// The default key is put together at run time from two interleaved halves, so that it
// never sits in the program as one readable run of bytes.
void AssembleDefaultKey(unsigned char* pKey30)
{
    constexpr unsigned char kEven[kDefaultKeyLength / 2] = {0x5A, 0x17, 0xC3, 0x8E, 0x21, 0xF4, 0x6B, 0x90,
                                                            0x3D, 0xA8, 0x52, 0xE7, 0x0C, 0x79, 0xB6};
    constexpr unsigned char kOdd[kDefaultKeyLength / 2] = {0xE1, 0x4C, 0x98, 0x2F, 0xD5, 0x63, 0x0A, 0xBE,
                                                           0x71, 0xC6, 0x1D, 0x84, 0xF9, 0x36, 0x4B};
    for (uint32_t i = 0; i < kDefaultKeyLength / 2; ++i) {
        pKey30[2 * i] = kEven[i];
        pKey30[2 * i + 1] = kOdd[i];
    }
}

// Types 0 to 7 give 128 bytes and 8 to 15 give 256; any other value, negative or 16 and up, gives
// 64.
int32_t BlockSizeForType(int32_t nType)
{
    if (nType < 0 || nType > 15)
        return 64;
    return nType <= 7 ? 128 : 256;
}

// Each byte takes its mirror's high nibble on top of its own high nibble; the mirror
// keeps its own low nibble under this byte's low nibble.
void ExchangeMirroredNibbles(unsigned char* pKey, uint32_t nLength)
{
    for (uint32_t i = 0; i < nLength / 2; ++i) {
        const uint32_t j = nLength - 1 - i;
        const unsigned ki = pKey[i], kj = pKey[j];
        // Example: ki 0xAB and kj 0xCD become 0xCA and 0xBD; with an odd length the middle byte is
        // left as it is.
        pKey[i] = static_cast<unsigned char>((kj & 0xF0u) | (ki >> 4));
        pKey[j] = static_cast<unsigned char>(((ki & 0x0Fu) << 4) | (kj & 0x0Fu));
    }
}

// Bits 7-6, 5-4, 3-2, 1-0 become 5-4, 1-0, 7-6, 3-2: E4 becomes 72.
void PermuteBitPairs(unsigned char* pKey, uint32_t nLength)
{
    for (uint32_t i = 0; i < nLength; ++i) {
        const unsigned b = pKey[i];
        pKey[i] =
            static_cast<unsigned char>(((b >> 2) & 3u) << 6 | ((b >> 6) & 3u) << 4 | (b & 3u) << 2 | ((b >> 4) & 3u));
    }
}

void SwapNibbles(unsigned char* pKey, uint32_t nLength)
{
    for (uint32_t i = 0; i < nLength; ++i)
        pKey[i] = static_cast<unsigned char>((pKey[i] << 4) | (pKey[i] >> 4));
}

// Types 0 to 7 exchange mirrored nibbles, 8 to 15 permute bit pairs, and any other value swaps
// each byte's nibbles.
void ShuffleKey(unsigned char* pKey, uint32_t nLength, int32_t nType)
{
    if (nType >= 0 && nType <= 7)
        ExchangeMirroredNibbles(pKey, nLength);
    else if (nType >= 8 && nType <= 15)
        PermuteBitPairs(pKey, nLength);
    else
        SwapNibbles(pKey, nLength);
}

void RotateTimes(unsigned char* pBuffer, int32_t nLength, int32_t nTimes, bool bRight)
{
    for (int32_t i = 0; i < nTimes; ++i) {
        if (bRight)
            RotateBufferRight(pBuffer, nLength);
        else
            RotateBufferLeft(pBuffer, nLength);
    }
}

}  // namespace

CBlockKeystreamCipher::CBlockKeystreamCipher(const unsigned char* pKey, uint32_t nKeyLength, int32_t nType)
    : m_abBlock{}, m_nBlockSize(0), m_nKeyLen(0)
{
    unsigned char abDefaultKey[kDefaultKeyLength];
    // A null pointer and a zero length both fall back to the 30-byte default key.
    if (pKey == nullptr || nKeyLength == 0) {
        AssembleDefaultKey(abDefaultKey);
        pKey = abDefaultKey;
        nKeyLength = kDefaultKeyLength;
    }
    // The set-up shuffles and rotates the key, so it works on a copy.
    std::vector<unsigned char> key(pKey, pKey + nKeyLength);
    // Process uses this length's parity to choose its rotation direction.
    m_nKeyLen = static_cast<int32_t>(nKeyLength);

    const int32_t nBlockSize = BlockSizeForType(nType);
    // The block size comes from the raw type, but the shuffle gets the masked one: -1 gives a
    // 64-byte block, then 0xFFF selects the nibble swap and 4095 % 8 gives 7 rotations.
    MakeBlock(key.data(), nKeyLength, nType & 0xFFF, nBlockSize);
    SecureWipe(key.data(), key.size());
}

CBlockKeystreamCipher::~CBlockKeystreamCipher()
{
    SecureWipe(m_abBlock, sizeof m_abBlock);
}

void CBlockKeystreamCipher::MakeBlock(unsigned char* pKey, uint32_t nKeyLength, int32_t nType, int32_t nBlockSize)
{
    // The clamp keeps the block inside the 256-byte array; the sizes BlockSizeForType gives fill
    // 4, 8 or 16 digests.
    m_nBlockSize = std::clamp(nBlockSize, 0, static_cast<int32_t>(sizeof m_abBlock));
    const int32_t nKeyBytes = static_cast<int32_t>(nKeyLength);

    ShuffleKey(pKey, nKeyLength, nType);
    // A negative remainder is negated, so the count stays between 0 and 7; -11 % 8 is -3, which
    // gives 3. The rotation goes right when the key length is odd.
    const int32_t nKeyRotations = (nType < 0 ? -(nType % 8) : nType % 8);
    RotateTimes(pKey, nKeyBytes, nKeyRotations, (nKeyLength & 1u) != 0);

    CMd5 md5;
    unsigned char abDigest[kDigestSize];
    md5.Digest(pKey, nKeyLength, abDigest);
    uint32_t nCrc = Crc32(abDigest, kDigestSize);

    for (int32_t nPiece = 0; nPiece < m_nBlockSize / kDigestSize; ++nPiece) {
        // The piece rotates as many times as the low three bits of the last CRC, and to the right
        // when that CRC is odd; a CRC ending in 0x5 rotates it right five times.
        RotateTimes(abDigest, kDigestSize, static_cast<int32_t>(nCrc & 7u), (nCrc & 1u) != 0);
        unsigned char* pPiece = m_abBlock + kDigestSize * nPiece;
        std::memcpy(pPiece, abDigest, kDigestSize);
        // Chained digests on one object start from the zeroed context, not the MD5 start values.
        md5.Digest(pPiece, kDigestSize, abDigest);
        nCrc = Crc32(abDigest, kDigestSize);
    }
    SecureWipe(abDigest, sizeof abDigest);
}

void CBlockKeystreamCipher::Process(unsigned char* pData, int32_t nLength)
{
    // A working copy, so that every call starts from the same block.
    unsigned char abWork[sizeof m_abBlock];
    std::memcpy(abWork, m_abBlock, sizeof abWork);
    const int32_t nBlockSize = m_nBlockSize;
    if (nBlockSize <= 0)
        return;
    // Left when key length plus data length is odd; a 21-byte key and a 32,767-byte chunk sum to
    // an even number, so the block turns right.
    const bool bLeft = ((static_cast<uint32_t>(m_nKeyLen) + static_cast<uint32_t>(nLength)) & 1u) != 0;

    int32_t j = 0;
    int32_t i = 0;
    while (i < nLength) {
        // The outer loop takes the data in stretches, each ending where ReportProgressForSegment
        // says.
        const int32_t nEnd = ReportProgressForSegment(m_progress, i, nLength);
        while (i < nEnd) {
            // A run stops at the block's end: with a 64-byte block, j at 60 and 10 bytes to go, 4
            // bytes finish the block, it rotates, and 6 bytes start it again.
            const int32_t nRun = std::min(nEnd - i, nBlockSize - j);
            XorBytes(pData + i, abWork + j, static_cast<size_t>(nRun));
            i += nRun;
            j += nRun;
            if (j == nBlockSize) {
                if (bLeft)
                    RotateBufferLeft(abWork, nBlockSize);
                else
                    RotateBufferRight(abWork, nBlockSize);
                j = 0;
            }
        }
    }
    SecureWipe(abWork, sizeof abWork);
}
