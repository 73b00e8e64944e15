#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Methods 0 and 1 start their keystream afresh at every chunk, and that keystream
// depends on the password and the type (for method 0 also on the parity of the
// chunk's length), never on the data. So a job makes it once, by running the
// engine itself over zero bytes, and XORs it into every chunk: byte for byte what
// a fresh engine per chunk gives, without its key set-up and its bit loop per chunk.
class CChunkKeystream {
public:
    // nMethod 0 is the block keystream cipher, any other value the LFSR cipher, as
    // in the jobs. The password's bytes are the key (method 1 stops at a zero byte,
    // as its engine takes a zero-terminated string). No chunk is longer than nChunkLength.
    CChunkKeystream(int32_t nMethod, const std::string& strPassword, int32_t nType, int32_t nChunkLength);
    // The keystream is as secret as the password: it is overwritten before it is freed.
    ~CChunkKeystream();
    CChunkKeystream(const CChunkKeystream&) = delete;
    CChunkKeystream& operator=(const CChunkKeystream&) = delete;

    // Transforms one chunk in place, as a fresh engine's Process would; nLength
    // from 0 to the chunk length.
    void Apply(unsigned char* pData, int32_t nLength);

private:
    const std::vector<unsigned char>& StreamFor(int32_t nLength);
    std::vector<unsigned char> Generate(int32_t nLength) const;

    int32_t m_nMethod;
    std::string m_strPassword;
    int32_t m_nType;
    int32_t m_nChunkLength;
    // Method 0 rotates its block one way for an odd key length plus chunk length and
    // the other way for an even one: one stream per parity, each made on first use.
    std::vector<unsigned char> m_streams[2];
};
