#pragma once
// The encrypted body as the format defines it, made by the straightforward
// engines with a fresh start for every chunk: what the jobs' optimised paths
// (one keystream for all chunks, chunks enciphered side by side) must agree with.

#include <cstddef>
#include <string>

#include "fuzz/fuzz_inputs.h"

// Methods 0 and 1: the chunk of nLength plain bytes at pChunk, encrypted by a new engine.
Bytes ReferenceKeystreamChunk(int32_t nMethod, const std::string& strPassword, int32_t nType,
                              const unsigned char* pChunk, size_t nLength);

// Method 2: every chunk of the content zero-padded to whole blocks and enciphered
// from the zero chaining block (the leading byte not included).
Bytes ReferenceBlowfishBody(const std::string& strPassword, int32_t nType, const Bytes& content);
