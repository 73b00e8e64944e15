#pragma once
#include <cstdint>

class CLfsrCipher;

// The LFSR generator eight clocks at a time. Each register is a Galois-style shift:
// n clocks of it (n up to 8) are its value shifted right by n, masked, XOR a value
// that depends only on its low byte. Register 1 clocks 8 times per keystream byte,
// so its low byte also fixes which of registers 2 and 3 each clock goes to; the
// keystream byte is then one table entry for register 2's low byte and one for
// register 3's, under that choice. Tables replace the 8-step bit loop.
//
// XORs nLength keystream bytes into pBuffer, continuing from the cipher's registers
// as they stand (after SetKey) and leaving them where CLfsrCipher::Process would.
// Reports no progress. Valid for the generator's fixed masks (the constructor's).
void LfsrXorKeystream(CLfsrCipher& cipher, unsigned char* pBuffer, int32_t nLength);
