#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Overwrites secrets (password copies, derived keys, key schedules, keystream
// blocks) with zero bytes. A plain memset on memory that is about to go away is
// a dead store the optimiser may drop; this one it may not.
void SecureWipe(void* pData, size_t nLength);

// The string's whole buffer, also the bytes behind its end that a shorter value
// left there; the string is empty afterwards.
void SecureWipe(std::string& str);
// The same for a byte buffer.
void SecureWipe(std::vector<unsigned char>& bytes);

// A byte buffer that wipes itself when it goes away.
class CWipedBytes {
public:
    CWipedBytes() = default;
    explicit CWipedBytes(size_t nLength) : m_bytes(nLength) {}
    CWipedBytes(const unsigned char* pData, size_t nLength) : m_bytes(pData, pData + nLength) {}
    ~CWipedBytes() { SecureWipe(m_bytes); }
    CWipedBytes(const CWipedBytes&) = delete;
    CWipedBytes& operator=(const CWipedBytes&) = delete;

    unsigned char* Data() { return m_bytes.data(); }
    const unsigned char* Data() const { return m_bytes.data(); }
    size_t Size() const { return m_bytes.size(); }
    unsigned char& operator[](size_t nIndex) { return m_bytes[nIndex]; }

private:
    std::vector<unsigned char> m_bytes;
};
