#pragma once
#include <cstddef>

// pData[i] ^= pStream[i] for nLength bytes, a machine word at a time.
void XorBytes(unsigned char* pData, const unsigned char* pStream, size_t nLength);
