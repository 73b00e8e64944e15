/*
 * Produces the ciphertext the jobs must match, using plain engines. Method 0 gets a fresh
 * CBlockKeystreamCipher per chunk, and any other method number gets a fresh CLfsrCipher. Each one
 * encrypts a copy of the chunk in place. The Blowfish body splits content into kBlowfishChunk
 * pieces, pads each with zeros, and enciphers it with one shared key set-up; the pieces are joined
 * in order.
 */
#include "fuzz/reference_body.h"

#include <algorithm>

#include "cipher/block_keystream_cipher.h"
#include "cipher/blowfish/blowfish.h"
#include "cipher/lfsr_cipher.h"

Bytes ReferenceKeystreamChunk(int32_t nMethod, const std::string& strPassword, int32_t nType,
                              const unsigned char* pChunk, size_t nLength)
{
    Bytes chunk(pChunk, pChunk + nLength);
    // Only 0 selects the block engine; 1, 2 or anything else reach the LFSR engine.
    if (nMethod == 0) {
        CBlockKeystreamCipher engine(reinterpret_cast<const unsigned char*>(strPassword.data()),
                                     static_cast<uint32_t>(strPassword.size()), nType);
        engine.Process(chunk.data(), static_cast<int32_t>(nLength));
    } else {
        // This engine takes the password as a zero-terminated string.
        CLfsrCipher engine;
        engine.Process(strPassword.c_str(), chunk.data(), static_cast<int32_t>(nLength), nType);
    }
    return chunk;
}

Bytes ReferenceBlowfishBody(const std::string& strPassword, int32_t nType, const Bytes& content)
{
    const uint32_t anZero[2] = {0, 0};
    // An empty password takes the engine's default key, as the job asks for it.
    const auto* pKey = strPassword.empty() ? nullptr : reinterpret_cast<const unsigned char*>(strPassword.data());
    // Every call restarts the chain: one key set-up serves all chunks.
    const CBlowfish blowfish(pKey, static_cast<uint32_t>(strPassword.size()), nType, anZero);
    Bytes body;
    // Empty content runs no chunk and yields an empty body.
    for (size_t nFrom = 0; nFrom < content.size(); nFrom += kBlowfishChunk) {
        const size_t nLength = std::min(kBlowfishChunk, content.size() - nFrom);
        Bytes chunk(content.begin() + static_cast<long>(nFrom), content.begin() + static_cast<long>(nFrom + nLength));
        // Rounds up to whole 8-byte blocks: 13 bytes become 16, 8 stay 8.
        chunk.resize((nLength + 7) / 8 * 8, 0);
        blowfish.Encrypt(chunk.data(), chunk.data(), static_cast<uint32_t>(chunk.size()),
                         static_cast<BlowfishMode>(nType % 3));
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    return body;
}
