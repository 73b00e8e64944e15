/*
 * Seeded random bytes from std::mt19937, and MD5 over one buffer with its four state words zeroed
 * after MD5_Init.
 */
#define OPENSSL_SUPPRESS_DEPRECATED  // MD5_CTX's state words let the oracle start from zero
#include "tests/support/test_bytes.h"

#include <openssl/md5.h>

Bytes RandomBytes(size_t nCount, std::mt19937& rng)
{
    Bytes bytes(nCount);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(rng());
    return bytes;
}

Bytes RandomBytes(size_t nCount, unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    return RandomBytes(nCount, rng);
}

Bytes Md5FromZeroState(const Bytes& in)
{
    MD5_CTX ctx;
    MD5_Init(&ctx);
    // MD5_Final pads with this context's own byte count, so only the length of in enters.
    ctx.A = ctx.B = ctx.C = ctx.D = 0;
    MD5_Update(&ctx, in.data(), in.size());
    Bytes digest(16);
    MD5_Final(digest.data(), &ctx);
    return digest;
}
