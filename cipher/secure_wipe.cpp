/*
 * Zeroes secrets with explicit_bzero, which the optimiser keeps even as a dead store.
 */
#include "cipher/secure_wipe.h"

#include <string.h>

void SecureWipe(void* pData, size_t nLength)
{
    if (pData != nullptr && nLength > 0)
        explicit_bzero(pData, nLength);
}

void SecureWipe(std::string& str)
{
    // Growing the string to its capacity brings leftover bytes past the old end into range.
    str.resize(str.capacity());
    SecureWipe(str.data(), str.size());
    str.clear();
}
