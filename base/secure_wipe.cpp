#include "base/secure_wipe.h"

#include <string.h>

void SecureWipe(void* pData, size_t nLength)
{
    if (pData != nullptr && nLength > 0)
        explicit_bzero(pData, nLength);
}

void SecureWipe(std::string& str)
{
    str.resize(str.capacity());
    SecureWipe(str.data(), str.size());
    str.clear();
}

void SecureWipe(std::vector<unsigned char>& bytes)
{
    // The whole capacity: a buffer shortened earlier keeps the old bytes behind its end.
    bytes.resize(bytes.capacity());
    SecureWipe(bytes.data(), bytes.size());
    bytes.clear();
}
