/*
 * Turns raw fuzzer bytes into the inputs of the trailer, decrypting-job and round-trip targets, in
 * the layouts the header declares. A trailer input either keeps its rest as contents, possibly
 * behind a hole, or forges a whole file: pattern data, a header block whitened with its own first
 * byte and enciphered under the MD5 digest of the data's first bytes, then a small or large tail.
 * A job input may get a run of zeros spliced in. A round-trip input gets a password of the chosen
 * length and content that is either the rest of the input or that rest repeated to a size near
 * chunk edges.
 */
#include "fuzz/fuzz_inputs.h"

#include <algorithm>

#include "cipher/blowfish/blowfish.h"
#include "cipher/md5.h"
#include "cipher/rotate.h"
#include "format/trailer_byte_order.h"
#include "testkit/reference_body.h"

namespace {

unsigned char ForgedDataByte(size_t nIndex)
{
    // The pattern depends only on the index: index 1 gives 48, and index 7 gives 270, which wraps
    // to 14.
    return static_cast<unsigned char>(nIndex * 37 + 11);
}

// As a writer does: keyed from the MD5 digest of the data's first (up to) 16 bytes.
void EncipherHeader(Bytes& block, const Bytes& data)
{
    unsigned char abKey[16];
    CMd5 md5;
    md5.Digest(data.data(), static_cast<uint32_t>(std::min<size_t>(16, data.size())), abKey);
    const uint32_t anZero[2] = {0, 0};
    const CBlowfish blowfish(abKey, sizeof abKey, 7, anZero);
    // Enciphers in place; Forge pads the block to whole 8-byte blocks.
    blowfish.Encrypt(block.data(), block.data(), static_cast<uint32_t>(block.size()), BlowfishMode::Cbc);
}

Bytes ForgedTail(int64_t nRecorded, unsigned char nWhitening, bool bLarge)
{
    // Small tail: 4 length bytes, whitened, then the whitening byte (5 bytes). Large tail: 8
    // little-endian bytes rotated left and whitened, the whitening byte, then a whitened
    // four-letter marker (13 bytes).
    Bytes tail;
    const auto nLength = static_cast<uint64_t>(nRecorded);
    if (!bLarge) {
        tail.resize(4);
        // The cast keeps only the low 32 bits, so a recorded length of 4 GiB or more is cut short
        // in a small tail.
        StoreSmallTrailerLength(static_cast<uint32_t>(nLength), tail.data());
    } else {
        tail.resize(8);
        StoreLittleEndian64(nLength, tail.data());
        RotateBufferLeft(tail.data(), 8);
    }
    for (unsigned char& b : tail)
        b ^= nWhitening;
    tail.push_back(nWhitening);
    if (bLarge) {
        for (unsigned char c : {'Z', 'e', 'l', 't'})
            tail.push_back(static_cast<unsigned char>(c ^ nWhitening));
    }
    return tail;
}

bool Forge(const unsigned char* pData, size_t nLength, Forgery& forgery, Bytes& file)
{
    // Needs the flags byte and the data-length byte, so forged data is at most 255 bytes.
    if (nLength < 2)
        return false;
    const uint8_t nFlags = pData[0];
    forgery.nDataLength = pData[1];
    forgery.bLargeTail = (nFlags & kForgeLargeTail) != 0;
    pData += 2;
    nLength -= 2;
    forgery.nRecordedLength = forgery.nDataLength;
    // The next 8 little-endian bytes replace the recorded length, which may then disagree with the
    // data or even turn negative.
    if ((nFlags & kForgeOwnLength) != 0) {
        if (nLength < 8)
            return false;
        forgery.nRecordedLength = static_cast<int64_t>(LoadLittleEndian64(pData));
        pData += 8;
        nLength -= 8;
    }
    Bytes data(static_cast<size_t>(forgery.nDataLength));
    for (size_t k = 0; k < data.size(); ++k)
        data[k] = ForgedDataByte(k);
    forgery.plainHeader.assign(pData, pData + nLength);
    // Pads with zeros to whole 8-byte blocks, at least one: 0 bytes become 8, and 9 bytes become
    // 16.
    forgery.plainHeader.resize(std::max<size_t>(8, (nLength + 7) / 8 * 8), 0);

    Bytes block = forgery.plainHeader;
    // Byte 0 is the whitening byte and stays as it is; every later byte is XORed with it, just as
    // the tail is.
    const unsigned char nWhitening = block[0];
    for (size_t k = 1; k < block.size(); ++k)
        block[k] ^= nWhitening;
    EncipherHeader(block, data);
    file = data;
    file.insert(file.end(), block.begin(), block.end());
    const Bytes tail = ForgedTail(forgery.nRecordedLength, nWhitening, forgery.bLargeTail);
    file.insert(file.end(), tail.begin(), tail.end());
    return true;
}

}  // namespace

bool ParseTrailerInput(const uint8_t* pData, size_t nSize, TrailerInput& input)
{
    if (nSize == 0)
        return false;
    // The first byte picks the placement modulo 4; a forged input is only accepted when Forge
    // succeeds.
    const uint8_t nPlacement = pData[0] % kPlacementCount;
    ++pData;
    --nSize;
    switch (nPlacement) {
    case kPlaceForged: input.bForged = true; return Forge(pData, nSize, input.forgery, input.contents);
    case kPlaceBehindLargeHole: input.nHole = kLargeHole; break;
    case kPlaceBehindSmallHole: input.nHole = kSmallHole; break;
    default: break;
    }
    input.contents.assign(pData, pData + nSize);
    return true;
}

Bytes ForgedTrailerInput(uint8_t nFlags, uint8_t nDataLength, const Bytes& plainHeader)
{
    Bytes input = {kPlaceForged, nFlags, nDataLength};
    input.insert(input.end(), plainHeader.begin(), plainHeader.end());
    return input;
}

const std::string& FuzzPassword(uint8_t nOptions)
{
    // Empty takes the engines' default keys; 255 bytes is the longest a trailer records.
    static const std::string kPasswords[4] = {"fuzz", "", "Zelta Crypt fuzzing", std::string(255, 'p')};
    return kPasswords[nOptions & 3];
}

int32_t FuzzType(uint8_t nSettings)
{
    // Gives 0 to 14; a low nibble of 15 wraps to 0.
    return (nSettings & 0x0F) % 15;
}

bool ParseJobInput(const uint8_t* pData, size_t nSize, JobInput& input)
{
    if (nSize < kJobHeader)
        return false;
    input.nSettings = pData[0];
    input.nOptions = pData[1];
    input.nFaults = pData[2];
    input.source.assign(pData + kJobHeader, pData + nSize);
    // The zeros go after at most kZeroRunAfter bytes, so a shorter source gets them at its end.
    if ((input.nOptions & kOptionZeroRun) != 0) {
        const auto nAt = static_cast<long>(std::min(kZeroRunAfter, input.source.size()));
        input.source.insert(input.source.begin() + nAt, kZeroRun, 0);
    }
    return true;
}

namespace {

std::string RoundTripPassword(size_t nLength, const uint8_t*& pData, size_t& nSize)
{
    const size_t nTaken = std::min(nLength, nSize);
    std::string strPassword(reinterpret_cast<const char*>(pData), nTaken);
    pData += nTaken;
    nSize -= nTaken;
    // Bytes the input lacks become letters by position: length 3 with one byte left gives that
    // byte, then 'b', then 'c'.
    for (size_t k = nTaken; k < nLength; ++k)
        strPassword += static_cast<char>('a' + k % 26);
    return strPassword;
}

Bytes ContentOfShape(uint8_t nShape, size_t nChunk, const uint8_t* pData, size_t nSize)
{
    if ((nShape & kShapeChunkEdge) == 0)
        return Bytes(pData, pData + nSize);
    const size_t nChunks = 1 + ((nShape >> 5) & 3);
    // Example: shape 0xA3 gives 1 + 1 = 2 chunks and d = 3 - 16, so the length is 2 chunks less 13
    // bytes.
    const auto nLength = static_cast<size_t>(static_cast<long>(nChunks * nChunk) + (nShape & 0x1F) - 16);
    if (nSize == 0) {
        Bytes content(nLength);
        for (size_t k = 0; k < nLength; ++k)
            content[k] = static_cast<unsigned char>(k * 131 + 7);
        return content;
    }
    // The data over and over: copying what is filled already doubles it each time,
    // where appending a one-byte input a byte at a time took a tenth of every run.
    Bytes content(nLength);
    size_t nFilled = std::min(nSize, nLength);
    std::copy_n(pData, nFilled, content.begin());
    // Each pass copies the filled prefix after itself: a 1-byte input filling 10 bytes grows 1, 2,
    // 4, 8, 10.
    while (nFilled < nLength) {
        const size_t nCopy = std::min(nFilled, nLength - nFilled);
        std::copy_n(content.begin(), nCopy, content.begin() + static_cast<long>(nFilled));
        nFilled += nCopy;
    }
    return content;
}

}  // namespace

bool ParseRoundTripInput(const uint8_t* pData, size_t nSize, RoundTripInput& input)
{
    if (nSize < kRoundTripHeader)
        return false;
    input.type = TypeIndex((pData[0] & 0x0F) % 15);
    input.method = MethodWithNumber((pData[0] >> 4) % 3);
    const size_t nPasswordLength = pData[1];
    const uint8_t nShape = pData[2];
    // A value of 3 wraps to Password.
    input.changed = static_cast<ChangedSetting>((pData[3] & 3) % 3);
    input.bForceChanged = (pData[3] & kVariationForce) != 0;
    pData += kRoundTripHeader;
    nSize -= kRoundTripHeader;
    input.strPassword = RoundTripPassword(nPasswordLength, pData, nSize);
    input.content =
        ContentOfShape(nShape, input.method == Method::Blowfish ? kBlowfishChunk : kKeystreamChunk, pData, nSize);
    return true;
}
