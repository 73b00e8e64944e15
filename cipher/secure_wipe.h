#pragma once
#include <cstddef>
#include <string>

// Overwrites secrets (password copies, derived keys, key schedules, keystream
// blocks) with zero bytes. A plain memset on memory that is about to go away is
// a dead store the optimiser may drop; this one it may not.
void SecureWipe(void* pData, size_t nLength);

// The string's whole buffer, also the bytes behind its end that a shorter value
// left there; the string is empty afterwards.
void SecureWipe(std::string& str);
