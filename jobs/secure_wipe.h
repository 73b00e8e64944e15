#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "cipher/secure_wipe.h"

// Overwrites secrets (passwords, keys, key schedules) with zero bytes in a way
// the compiler may not drop as a dead store (the raw and string forms are the
// engines' own).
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
