#pragma once
#include <cstdint>

// Standard CRC-32 (reflected 0xEDB88320); 0 for a length of 0 or less.
uint32_t Crc32(const unsigned char* pData, int32_t nLength);
