#pragma once
#include <cstddef>
#include <random>

#include "testkit/vector_file.h"

// Random test input; the seed makes a failing case repeatable.
Bytes RandomBytes(size_t nCount, std::mt19937& rng);
Bytes RandomBytes(size_t nCount, unsigned nSeed);

// OpenSSL's MD5 compression started from the all-zero state: the oracle for every
// digest after the first on one CMd5 object.
Bytes Md5FromZeroState(const Bytes& in);
