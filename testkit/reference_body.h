#pragma once
// The encrypted body as the format defines it, made by the straightforward engines
// with a fresh engine for every chunk: what the jobs' optimised paths (one keystream
// for all chunks, Blowfish chunks enciphered side by side) must agree with.

#include <cstddef>
#include <cstdint>
#include <string>

#include "testkit/bytes.h"

// Chunk lengths of the format: the keystream restarts every 32,767 bytes, the
// Blowfish chains every 32,768.
constexpr size_t kKeystreamChunk = 32767;
constexpr size_t kBlowfishChunk = 32768;

// Methods 0 and 1: the nLength bytes at pChunk as one chunk, transformed by a new engine.
Bytes ReferenceKeystreamChunk(int32_t nMethod, const std::string& strPassword, int32_t nType,
                              const unsigned char* pChunk, size_t nLength);

// Method 2: the nLength bytes at pChunk as one chunk, zero-padded to whole blocks and
// enciphered by a new engine from the all-zero chaining block.
Bytes ReferenceBlowfishChunk(const std::string& strPassword, int32_t nType, const unsigned char* pChunk,
                             size_t nLength);

// Method 2's leading byte for nPlainLength bytes of content: their padding count
// masked with the value the key material and the type give.
unsigned char ReferenceLeadingByte(const std::string& strPassword, int32_t nType, size_t nPlainLength);

// Everything before the trailer: the chunks of plain one after another, and for
// method 2 the leading byte in front of them.
Bytes ReferenceBody(int32_t nMethod, const std::string& strPassword, int32_t nType, const Bytes& plain);
