#pragma once
#include <cstdint>

// One-bit rotations of a byte buffer read as a single big-endian number:
// byte 0 holds the most significant bits. A length of 0 or less touches nothing.
void RotateBufferLeft(unsigned char* pBuffer, int32_t nLength);
void RotateBufferRight(unsigned char* pBuffer, int32_t nLength);
