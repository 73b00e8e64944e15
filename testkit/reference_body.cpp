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

CBlowfish BlowfishFor(const std::string& strPassword, int32_t nType)
{
    const uint32_t anZero[2] = {0, 0};
    return CBlowfish(KeyOf(strPassword), static_cast<uint32_t>(strPassword.size()), nType, anZero);
}

Bytes EncipherChunk(const CBlowfish& blowfish, int32_t nType, const unsigned char* pChunk, size_t nLength)
{
    Bytes chunk(pChunk, pChunk + nLength);
    chunk.resize(nLength + PaddingCount(nLength), 0);
    blowfish.Encrypt(chunk.data(), chunk.data(), static_cast<uint32_t>(chunk.size()),
                     static_cast<BlowfishMode>(nType % 3));
    return chunk;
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
    return EncipherChunk(BlowfishFor(strPassword, nType), nType, pChunk, nLength);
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

namespace {

Bytes KeystreamBody(int32_t nMethod, const std::string& strPassword, int32_t nType, const Bytes& plain)
{
    Bytes body;
    for (size_t nFrom = 0; nFrom < plain.size(); nFrom += kKeystreamChunk) {
        const size_t nLength = std::min(kKeystreamChunk, plain.size() - nFrom);
        const Bytes chunk = ReferenceKeystreamChunk(nMethod, strPassword, nType, plain.data() + nFrom, nLength);
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    return body;
}

Bytes BlowfishBody(const std::string& strPassword, int32_t nType, const Bytes& plain)
{
    Bytes body = {ReferenceLeadingByte(strPassword, nType, plain.size())};
    // Encrypt starts every call from the zero chaining block, so one key set-up serves
    // every chunk as a new engine would; the fuzz round trip calls this for every input.
    const CBlowfish blowfish = BlowfishFor(strPassword, nType);
    for (size_t nFrom = 0; nFrom < plain.size(); nFrom += kBlowfishChunk) {
        const size_t nLength = std::min(kBlowfishChunk, plain.size() - nFrom);
        const Bytes chunk = EncipherChunk(blowfish, nType, plain.data() + nFrom, nLength);
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    return body;
}

}  // namespace

Bytes ReferenceBody(int32_t nMethod, const std::string& strPassword, int32_t nType, const Bytes& plain)
{
    return nMethod == 2 ? BlowfishBody(strPassword, nType, plain) : KeystreamBody(nMethod, strPassword, nType, plain);
}
