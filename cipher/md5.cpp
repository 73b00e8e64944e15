/*
 * Computes MD5 digests for CMd5. Digest passes the data to Update, which keeps partial 64-byte
 * blocks in the context and sends each full block to Transform. Final then appends the padding and
 * the bit count through Update and writes the state out. All of these share the one Md5Context,
 * which Init sets only at construction and Final clears after each digest.
 */
#include "cipher/md5.h"

#include <cstring>

#include "base/secure_wipe.h"
#include "cipher/byte_order.h"

namespace {

// One 0x80 byte followed by zeros, because the rest of the array is zero-initialised. Final takes
// between 1 and 64 bytes of it.
constexpr unsigned char kPadding[64] = {0x80};

inline uint32_t RotateLeft(uint32_t x, int n)
{
    // Every shift amount Transform passes lies between 4 and 23. So 32 - n never reaches 32, which
    // would be an undefined shift for a 32-bit value.
    return (x << n) | (x >> (32 - n));
}

// F selects bits of y where x has a 1 and bits of z elsewhere. G below makes the same choice keyed
// on z.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & y) | (~x & z);
}
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & z) | (y & ~z);
}
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z)
{
    return x ^ y ^ z;
}
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z)
{
    return y ^ (x | ~z);
}

// One step of RFC 1321: a = b + ((a + f(b, c, d) + x + t) <<< s).
template <uint32_t (*Func)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t)
{
    a = b + RotateLeft(a + Func(b, c, d) + x + t, s);
}

}  // namespace

CMd5::CMd5()
{
    Init();
}

CMd5::~CMd5()
{
    // A digest of a key is key material too.
    SecureWipe(&m_ctx, sizeof m_ctx);
}

void CMd5::Init()
{
    // These are the standard MD5 starting chaining values. The bit count and the buffer start out
    // empty.
    m_ctx.state[0] = 0x67452301u;
    m_ctx.state[1] = 0xEFCDAB89u;
    m_ctx.state[2] = 0x98BADCFEu;
    m_ctx.state[3] = 0x10325476u;
    m_ctx.count[0] = 0;
    m_ctx.count[1] = 0;
    std::memset(m_ctx.buffer, 0, sizeof m_ctx.buffer);
}

// Deliberately no Init here: a digest after the first starts from the zeroed context.
void CMd5::Digest(const unsigned char* pData, uint32_t nLength, unsigned char* pOut16)
{
    Update(pData, nLength);
    Final(pOut16);
}

void CMd5::Update(const unsigned char* pData, uint32_t nLength)
{
    // The number of bytes already waiting in the buffer is the bit count divided by 8, modulo 64.
    // After 70 bytes, count[0] is 560 and nIndex is 6.
    uint32_t nIndex = (m_ctx.count[0] >> 3) & 63u;
    const uint32_t nBits = nLength << 3;
    m_ctx.count[0] += nBits;
    // The two words hold a 64-bit bit total. A wrap of the low word carries one into the high
    // word, and nLength >> 29 supplies the top three bits that nLength << 3 shifted out.
    if (m_ctx.count[0] < nBits)
        ++m_ctx.count[1];
    m_ctx.count[1] += nLength >> 29;

    const uint32_t nPart = 64 - nIndex;
    uint32_t i = 0;
    // The input is long enough to complete the buffered block. With nIndex 6, the first 58 bytes
    // fill it; then whole blocks follow, and the rest goes to the buffer from index 0.
    if (nLength >= nPart) {
        std::memcpy(m_ctx.buffer + nIndex, pData, nPart);
        Transform(m_ctx.buffer);
        // Whole blocks are compressed straight from the caller's buffer.
        for (i = nPart; nLength - i >= 64; i += 64)
            Transform(pData + i);
        nIndex = 0;
    }
    // Fewer than 64 leftover bytes wait in the buffer for the next Update or Final.
    if (nLength > i)
        std::memcpy(m_ctx.buffer + nIndex, pData + i, nLength - i);
}

void CMd5::Final(unsigned char* pOut16)
{
    unsigned char abBits[8];
    // The length is captured before padding, because the padding goes through Update and moves
    // count forward.
    StoreLittleEndian(m_ctx.count[0], abBits);
    StoreLittleEndian(m_ctx.count[1], abBits + 4);

    const uint32_t nIndex = (m_ctx.count[0] >> 3) & 63u;
    // The padding brings the buffer to 56 bytes, leaving 8 for the length. At nIndex 10 it adds 46
    // bytes. At nIndex 60 it adds 60, which spills into a second block that the 8 length bytes
    // then complete.
    const uint32_t nPadLength = nIndex < 56 ? 56 - nIndex : 120 - nIndex;
    Update(kPadding, nPadLength);
    Update(abBits, sizeof abBits);

    for (int i = 0; i < 4; ++i)
        StoreLittleEndian(m_ctx.state[i], pOut16 + 4 * i);

    // Zeroed, not re-initialised: the next digest on this object starts from all zeros.
    std::memset(&m_ctx, 0, sizeof m_ctx);
}

void CMd5::Transform(const unsigned char* pBlock64)
{
    uint32_t x[16];
    // The block is read as sixteen little-endian words, whatever the host's byte order.
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLittleEndian(pBlock64 + 4 * i);

    // These are working copies. Each step rotates the roles of a, b, c and d, and the sums are
    // added back into the state at the end.
    uint32_t a = m_ctx.state[0], b = m_ctx.state[1], c = m_ctx.state[2], d = m_ctx.state[3];

    Step<F>(a, b, c, d, x[0], 7, 0xD76AA478u);
    Step<F>(d, a, b, c, x[1], 12, 0xE8C7B756u);
    Step<F>(c, d, a, b, x[2], 17, 0x242070DBu);
    Step<F>(b, c, d, a, x[3], 22, 0xC1BDCEEEu);
    Step<F>(a, b, c, d, x[4], 7, 0xF57C0FAFu);
    Step<F>(d, a, b, c, x[5], 12, 0x4787C62Au);
    Step<F>(c, d, a, b, x[6], 17, 0xA8304613u);
    Step<F>(b, c, d, a, x[7], 22, 0xFD469501u);
    Step<F>(a, b, c, d, x[8], 7, 0x698098D8u);
    Step<F>(d, a, b, c, x[9], 12, 0x8B44F7AFu);
    Step<F>(c, d, a, b, x[10], 17, 0xFFFF5BB1u);
    Step<F>(b, c, d, a, x[11], 22, 0x895CD7BEu);
    Step<F>(a, b, c, d, x[12], 7, 0x6B901122u);
    Step<F>(d, a, b, c, x[13], 12, 0xFD987193u);
    Step<F>(c, d, a, b, x[14], 17, 0xA679438Eu);
    Step<F>(b, c, d, a, x[15], 22, 0x49B40821u);

    Step<G>(a, b, c, d, x[1], 5, 0xF61E2562u);
    Step<G>(d, a, b, c, x[6], 9, 0xC040B340u);
    Step<G>(c, d, a, b, x[11], 14, 0x265E5A51u);
    Step<G>(b, c, d, a, x[0], 20, 0xE9B6C7AAu);
    Step<G>(a, b, c, d, x[5], 5, 0xD62F105Du);
    Step<G>(d, a, b, c, x[10], 9, 0x02441453u);
    Step<G>(c, d, a, b, x[15], 14, 0xD8A1E681u);
    Step<G>(b, c, d, a, x[4], 20, 0xE7D3FBC8u);
    Step<G>(a, b, c, d, x[9], 5, 0x21E1CDE6u);
    Step<G>(d, a, b, c, x[14], 9, 0xC33707D6u);
    Step<G>(c, d, a, b, x[3], 14, 0xF4D50D87u);
    Step<G>(b, c, d, a, x[8], 20, 0x455A14EDu);
    Step<G>(a, b, c, d, x[13], 5, 0xA9E3E905u);
    Step<G>(d, a, b, c, x[2], 9, 0xFCEFA3F8u);
    Step<G>(c, d, a, b, x[7], 14, 0x676F02D9u);
    Step<G>(b, c, d, a, x[12], 20, 0x8D2A4C8Au);

    Step<H>(a, b, c, d, x[5], 4, 0xFFFA3942u);
    Step<H>(d, a, b, c, x[8], 11, 0x8771F681u);
    Step<H>(c, d, a, b, x[11], 16, 0x6D9D6122u);
    Step<H>(b, c, d, a, x[14], 23, 0xFDE5380Cu);
    Step<H>(a, b, c, d, x[1], 4, 0xA4BEEA44u);
    Step<H>(d, a, b, c, x[4], 11, 0x4BDECFA9u);
    Step<H>(c, d, a, b, x[7], 16, 0xF6BB4B60u);
    Step<H>(b, c, d, a, x[10], 23, 0xBEBFBC70u);
    Step<H>(a, b, c, d, x[13], 4, 0x289B7EC6u);
    Step<H>(d, a, b, c, x[0], 11, 0xEAA127FAu);
    Step<H>(c, d, a, b, x[3], 16, 0xD4EF3085u);
    Step<H>(b, c, d, a, x[6], 23, 0x04881D05u);
    Step<H>(a, b, c, d, x[9], 4, 0xD9D4D039u);
    Step<H>(d, a, b, c, x[12], 11, 0xE6DB99E5u);
    Step<H>(c, d, a, b, x[15], 16, 0x1FA27CF8u);
    Step<H>(b, c, d, a, x[2], 23, 0xC4AC5665u);

    Step<I>(a, b, c, d, x[0], 6, 0xF4292244u);
    Step<I>(d, a, b, c, x[7], 10, 0x432AFF97u);
    Step<I>(c, d, a, b, x[14], 15, 0xAB9423A7u);
    Step<I>(b, c, d, a, x[5], 21, 0xFC93A039u);
    Step<I>(a, b, c, d, x[12], 6, 0x655B59C3u);
    Step<I>(d, a, b, c, x[3], 10, 0x8F0CCC92u);
    Step<I>(c, d, a, b, x[10], 15, 0xFFEFF47Du);
    Step<I>(b, c, d, a, x[1], 21, 0x85845DD1u);
    Step<I>(a, b, c, d, x[8], 6, 0x6FA87E4Fu);
    Step<I>(d, a, b, c, x[15], 10, 0xFE2CE6E0u);
    Step<I>(c, d, a, b, x[6], 15, 0xA3014314u);
    Step<I>(b, c, d, a, x[13], 21, 0x4E0811A1u);
    Step<I>(a, b, c, d, x[4], 6, 0xF7537E82u);
    Step<I>(d, a, b, c, x[11], 10, 0xBD3AF235u);
    Step<I>(c, d, a, b, x[2], 15, 0x2AD7D2BBu);
    Step<I>(b, c, d, a, x[9], 21, 0xEB86D391u);

    m_ctx.state[0] += a;
    m_ctx.state[1] += b;
    m_ctx.state[2] += c;
    m_ctx.state[3] += d;
}
