#include "testkit/reference_body.h"

#include <algorithm>
#include <iterator>

#include "cipher/block_keystream_cipher.h"
#include "cipher/blowfish/blowfish.h"
#include "cipher/lfsr_cipher.h"
#include "cipher/rotate.h"

namespace {

constexpr size_t kBlock = 8;

// An empty password hands the engine no key, so that it takes its default key as the jobs do.
const unsigned char* KeyOf(const std::string& strPassword)
{
    return strPassword.empty() ? nullptr : reinterpret_cast<const unsigned char*>(strPassword.data());
}

size_t PaddingCount(size_t nLength)
{
    return (kBlock - nLength % kBlock) % kBlock;
}

}  // namespace

Bytes ReferenceKeystreamChunk(int32_t nMethod, const std::string& strPassword, int32_t nType,
                              const unsigned char* pChunk, size_t nLength)
{
    Bytes chunk(pChunk, pChunk + nLength);
    if (nMethod == 0) {
        CBlockKeystreamCipher engine(KeyOf(strPassword), static_cast<uint32_t>(strPassword.size()), nType);
        engine.Process(chunk.data(), static_cast<int32_t>(nLength));
    } else {
        // This engine takes the password as a zero-terminated string.
        CLfsrCipher engine;
        engine.Process(strPassword.c_str(), chunk.data(), static_cast<int32_t>(nLength), nType);
    }
    return chunk;
}

Bytes ReferenceBlowfishChunk(const std::string& strPassword, int32_t nType, const unsigned char* pChunk, size_t nLength)
{
    Bytes chunk(pChunk, pChunk + nLength);
    chunk.resize(nLength + PaddingCount(nLength), 0);
    const uint32_t anZero[2] = {0, 0};
    const CBlowfish blowfish(KeyOf(strPassword), static_cast<uint32_t>(strPassword.size()), nType, anZero);
    blowfish.Encrypt(chunk.data(), chunk.data(), static_cast<uint32_t>(chunk.size()),
                     static_cast<BlowfishMode>(nType % 3));
    return chunk;
}

// The key material (the password, or Blowfish's default key when it is empty) rotated
// left one bit per type step and folded by XOR, with byte "type" of the default key.
unsigned char ReferenceLeadingByte(const std::string& strPassword, int32_t nType, size_t nPlainLength)
{
    Bytes material = strPassword.empty() ? Bytes(std::begin(g_abBlowfishDefaultKey), std::end(g_abBlowfishDefaultKey))
                                         : Bytes(strPassword.begin(), strPassword.end());
    for (int32_t k = 0; k < nType; ++k)
        RotateBufferLeft(material.data(), static_cast<int32_t>(material.size()));
    auto nMask = static_cast<unsigned char>(g_abBlowfishDefaultKey[nType]);
    for (const unsigned char nByte : material)
        nMask ^= nByte;
    return static_cast<unsigned char>(nMask ^ PaddingCount(nPlainLength));
}

Bytes ReferenceBody(int32_t nMethod, const std::string& strPassword, int32_t nType, const Bytes& plain)
{
    Bytes body;
    if (nMethod == 2)
        body.push_back(ReferenceLeadingByte(strPassword, nType, plain.size()));
    const size_t nChunk = nMethod == 2 ? kBlowfishChunk : kKeystreamChunk;
    for (size_t nFrom = 0; nFrom < plain.size(); nFrom += nChunk) {
        const size_t nLength = std::min(nChunk, plain.size() - nFrom);
        const Bytes chunk = nMethod == 2
                                ? ReferenceBlowfishChunk(strPassword, nType, plain.data() + nFrom, nLength)
                                : ReferenceKeystreamChunk(nMethod, strPassword, nType, plain.data() + nFrom, nLength);
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    return body;
}
