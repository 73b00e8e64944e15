#include "cipher/chunk_keystream.h"

#include <cstring>
#include <stdexcept>

#include "base/secure_wipe.h"
#include "cipher/block_keystream_cipher.h"
#include "cipher/lfsr_byte_stepper.h"
#include "cipher/lfsr_cipher.h"
#include "cipher/xor_bytes.h"

namespace {

// Method 0's default key has 30 bytes: the same parity as an empty password's 0.
size_t KeyLengthParity(const std::string& strPassword, int32_t nChunkLength)
{
    return (strPassword.size() + static_cast<size_t>(nChunkLength)) & 1u;
}

}  // namespace

CChunkKeystream::CChunkKeystream(int32_t nMethod, const std::string& strPassword, int32_t nType, int32_t nChunkLength)
    : m_nMethod(nMethod), m_strPassword(strPassword), m_nType(nType), m_nChunkLength(nChunkLength)
{
}

CChunkKeystream::~CChunkKeystream()
{
    for (std::vector<unsigned char>& stream : m_streams)
        SecureWipe(stream.data(), stream.size());
    SecureWipe(m_strPassword);
}

void CChunkKeystream::Apply(unsigned char* pData, int32_t nLength)
{
    if (nLength <= 0)
        return;
    if (nLength > m_nChunkLength)
        throw std::length_error("chunk longer than the job's chunk length");
    XorBytes(pData, StreamFor(nLength).data(), static_cast<size_t>(nLength));
}

const std::vector<unsigned char>& CChunkKeystream::StreamFor(int32_t nLength)
{
    // Method 1's keystream ignores the length: every chunk takes a prefix of one stream.
    const bool bBlockCipher = m_nMethod == 0;
    const size_t nParity = bBlockCipher ? KeyLengthParity(m_strPassword, nLength) : 0;
    std::vector<unsigned char>& stream = m_streams[nParity];
    if (stream.empty()) {
        // Lengths of one parity rotate the block the same way, so the longest such
        // length within a chunk gives a stream that every shorter one is a prefix of.
        const int32_t nLongest =
            bBlockCipher && (m_nChunkLength - nLength) % 2 != 0 ? m_nChunkLength - 1 : m_nChunkLength;
        stream = Generate(nLongest);
    }
    return stream;
}

std::vector<unsigned char> CChunkKeystream::Generate(int32_t nLength) const
{
    std::vector<unsigned char> stream(static_cast<size_t>(nLength), 0);
    if (m_nMethod == 0) {
        const auto* pKey = reinterpret_cast<const unsigned char*>(m_strPassword.data());
        CBlockKeystreamCipher engine(m_strPassword.empty() ? nullptr : pKey,
                                     static_cast<uint32_t>(m_strPassword.size()), m_nType);
        engine.Process(stream.data(), nLength);
    } else {
        // Process's key set-up, then its generator eight clocks at a time.
        CLfsrCipher engine;
        engine.SetKey(m_strPassword.c_str(), m_nType & 0xFFF);
        LfsrXorKeystream(engine, stream.data(), nLength);
    }
    return stream;
}
