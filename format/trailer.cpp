#include "format/trailer.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/secure_wipe.h"
#include "cipher/blowfish/blowfish.h"
#include "cipher/md5.h"
#include "cipher/rotate.h"
#include "files/file_io.h"
#include "format/trailer_byte_order.h"

namespace {

constexpr unsigned char kMagicWord[5] = {'Z', 'e', 'l', 't', 'a'};
constexpr unsigned char kEndMarker[4] = {'Z', 'e', 'l', 't'};
constexpr size_t kSmallTailLength = 5;
constexpr size_t kLargeTailLength = 13;
// The writer's work area (400 bytes) also holds the file's head and its digest
// behind the trailer, which bounds the header block of each variant.
constexpr int64_t kMaxSmallHeader = 360;
constexpr int64_t kMaxLargeHeader = 352;
// The fields and the password length byte alone need more than one 8-byte block, so
// a writer's header block is never shorter; a reader that took less would look for
// the password beyond the block.
constexpr int64_t kMinHeader = 16;
constexpr size_t kHeadLength = 16;
// The trailer is always enciphered with Blowfish type 7 in CBC mode.
constexpr int32_t kTrailerCipherType = 7;

// Offsets within the header block.
constexpr size_t kOffMagic = 1;
constexpr size_t kOffTypeMethod = 6;
constexpr size_t kOffZero = 7;
constexpr size_t kOffPasswordLength = 8;
constexpr size_t kOffPassword = 9;

// The low bit of W carries the parity of the type index.
unsigned char WhiteningByte(TypeIndex type, CRuntimeRandom& random)
{
    const unsigned nRandom = random.NextByte();
    return static_cast<unsigned char>((type.nValue & 1) != 0 ? (nRandom | 1u) : (nRandom * 2u) & 0xFFu);
}

// 9 bytes of fields and the password, padded to a multiple of 8.
size_t HeaderLength(size_t nPasswordLength)
{
    return (kOffPassword + nPasswordLength + 7) / 8 * 8;
}

unsigned char TypeMethodByte(const KeySettings& settings)
{
    return static_cast<unsigned char>(((settings.type.nValue << 4) | MethodNumber(settings.method)) & 0xFF);
}

// W, magic word, type and method, zero, password length, password, random padding.
void FillHeader(unsigned char* pBlock, size_t nHeader, unsigned char nWhitening, const KeySettings& settings,
                CRuntimeRandom& random)
{
    const size_t nPassword = settings.strPassword.size();
    pBlock[0] = nWhitening;
    std::memcpy(pBlock + kOffMagic, kMagicWord, sizeof kMagicWord);
    pBlock[kOffTypeMethod] = TypeMethodByte(settings);
    pBlock[kOffZero] = 0;
    pBlock[kOffPasswordLength] = static_cast<unsigned char>(nPassword & 0xFF);
    std::memcpy(pBlock + kOffPassword, settings.strPassword.data(), nPassword);
    for (size_t k = kOffPassword + nPassword; k < nHeader; ++k)
        pBlock[k] = random.NextByte();
}

void WhitenRange(unsigned char* pBlock, size_t nFrom, size_t nTo, unsigned char nWhitening)
{
    for (size_t k = nFrom; k <= nTo; ++k)
        pBlock[k] ^= nWhitening;
}

// The trailer's key is the MD5 digest of the file's first bytes, so it can be read back
// by anyone holding the file, without the password.
void HeaderCipherKey(const unsigned char* pHead, size_t nHead, unsigned char* pKey16)
{
    CMd5 md5;
    md5.Digest(pHead, static_cast<uint32_t>(nHead), pKey16);
}

void CipherHeader(unsigned char* pBlock, size_t nHeader, const unsigned char* pHead, size_t nHead, bool bEncipher)
{
    unsigned char abKey[16];
    HeaderCipherKey(pHead, nHead, abKey);
    const uint32_t anZeroChain[2] = {0, 0};
    CBlowfish blowfish(abKey, sizeof abKey, kTrailerCipherType, anZeroChain);
    if (bEncipher)
        blowfish.Encrypt(pBlock, pBlock, static_cast<uint32_t>(nHeader), BlowfishMode::Cbc);
    else
        blowfish.Decrypt(pBlock, pBlock, static_cast<uint32_t>(nHeader), BlowfishMode::Cbc);
    SecureWipe(abKey, sizeof abKey);
    SecureWipe(&blowfish, sizeof blowfish);
}

size_t HeadLengthFor(int64_t nDataLength)
{
    return static_cast<size_t>(std::min<int64_t>(nDataLength, kHeadLength));
}

bool CanBuild(int64_t nDataLength, const KeySettings& settings)
{
    return nDataLength > 0 && settings.strPassword.size() <= kMaxTrailerPassword;
}

// --- reading -----------------------------------------------------------------

// The file being examined; remembers a failed read, which is not the same as "no trailer".
struct TrailerSource {
    IFileLayer& layer;
    int nFile;
    int nReadError = 0;

    bool ReadExactly(void* pBuffer, size_t nLength)
    {
        const int64_t nRead = ReadFully(layer, nFile, pBuffer, nLength);
        if (nRead < 0)
            nReadError = errno != 0 ? errno : EIO;
        return nRead == static_cast<int64_t>(nLength);
    }
};

// The header block and what the tail said about it.
struct TailReading {
    int64_t nDataLength;
    int64_t nTailPosition;
    unsigned char nWhitening;
    TrailerVariant variant;
};

bool ReadHead(IFileLayer& layer, int nFile, int64_t nDataLength, unsigned char* pHead, size_t& nHead, int& nReadError)
{
    if (layer.Seek(nFile, 0, SEEK_SET) != 0)
        return false;
    const int64_t nRead = ReadFully(layer, nFile, pHead, kHeadLength);
    if (nRead < 0) {
        nReadError = errno != 0 ? errno : EIO;
        return false;
    }
    // The writer keyed from at most the data's own bytes.
    nHead = static_cast<size_t>(std::min<int64_t>(nRead, nDataLength));
    return true;
}

bool HeaderChecksPass(const unsigned char* pBlock, unsigned char nWhitening)
{
    if (pBlock[0] != nWhitening)
        return false;
    if (std::memcmp(pBlock + kOffMagic, kMagicWord, sizeof kMagicWord) != 0 || pBlock[kOffZero] != 0)
        return false;
    const unsigned nTypeIndex = pBlock[kOffTypeMethod] >> 4;
    if ((nTypeIndex & 1u) != 0 && (pBlock[0] & 1u) == 0)
        return false;
    return (pBlock[kOffTypeMethod] & 0x0Fu) <= 2;
}

void TakeDetails(const unsigned char* pBlock, size_t nHeader, const TailReading& tail, TrailerDetails& details)
{
    details.variant = tail.variant;
    details.nTrailerLength =
        static_cast<int32_t>(nHeader + (tail.variant == TrailerVariant::Large ? kLargeTailLength : kSmallTailLength));
    details.nDataLength = tail.nDataLength;
    details.type = TypeIndex(pBlock[kOffTypeMethod] >> 4);
    details.method = MethodWithNumber(pBlock[kOffTypeMethod] & 0x0F);
    // Only a foreign writer can claim more password than the block holds.
    const size_t nPassword = std::min<size_t>(pBlock[kOffPasswordLength], nHeader - kOffPassword);
    SecureWipe(details.strPassword);
    details.strPassword.assign(reinterpret_cast<const char*>(pBlock + kOffPassword), nPassword);
}

// Steps shared by both variants once the tail has been read: the header block must
// fill exactly the room between the data and the tail, and decipher to a valid header.
bool RecogniseHeader(TrailerSource& source, const TailReading& tail, TrailerDetails& details)
{
    const int64_t nMaxHeader = tail.variant == TrailerVariant::Large ? kMaxLargeHeader : kMaxSmallHeader;
    if (tail.nDataLength < 0 || tail.nDataLength > tail.nTailPosition)
        return false;
    const int64_t nHeader64 = tail.nTailPosition - tail.nDataLength;
    if (nHeader64 < kMinHeader || nHeader64 > nMaxHeader || nHeader64 % 8 != 0)
        return false;
    const auto nHeader = static_cast<size_t>(nHeader64);

    const auto nDataOffset = static_cast<off_t>(tail.nDataLength);
    if (source.layer.Seek(source.nFile, nDataOffset, SEEK_SET) != nDataOffset)
        return false;
    CWipedBytes block(nHeader);
    if (!source.ReadExactly(block.Data(), nHeader))
        return false;

    unsigned char abHead[kHeadLength];
    size_t nHead = 0;
    if (!ReadHead(source.layer, source.nFile, tail.nDataLength, abHead, nHead, source.nReadError))
        return false;
    CipherHeader(block.Data(), nHeader, abHead, nHead, false);
    WhitenRange(block.Data(), 1, nHeader - 1, tail.nWhitening);
    if (!HeaderChecksPass(block.Data(), tail.nWhitening))
        return false;
    TakeDetails(block.Data(), nHeader, tail, details);
    return true;
}

bool RecogniseLargeTrailer(TrailerSource& source, TrailerDetails& details)
{
    const off_t nTailPosition = source.layer.Seek(source.nFile, -static_cast<off_t>(kLargeTailLength), SEEK_END);
    if (nTailPosition < 0)
        return false;
    unsigned char abTail[9];
    if (!source.ReadExactly(abTail, sizeof abTail))
        return false;
    const unsigned char nWhitening = abTail[8];
    WhitenRange(abTail, 0, 7, nWhitening);
    RotateBufferRight(abTail, 8);
    const uint64_t nLength = LoadLittleEndian64(abTail);
    if (nLength > static_cast<uint64_t>(INT64_MAX))
        return false;
    const TailReading tail{static_cast<int64_t>(nLength), nTailPosition, nWhitening, TrailerVariant::Large};
    return RecogniseHeader(source, tail, details);
}

bool HasEndMarker(const unsigned char* pTail5)
{
    for (size_t k = 0; k < sizeof kEndMarker; ++k) {
        if ((pTail5[k + 1] ^ pTail5[0]) != kEndMarker[k])
            return false;
    }
    return true;
}

bool RecogniseTrailer(TrailerSource& source, TrailerDetails& details)
{
    const off_t nTailPosition = source.layer.Seek(source.nFile, -static_cast<off_t>(kSmallTailLength), SEEK_END);
    if (nTailPosition < 0)
        return false;
    unsigned char abTail[kSmallTailLength];
    if (!source.ReadExactly(abTail, sizeof abTail))
        return false;
    // The large tail's last five bytes are the plain W followed by the marker XOR W;
    // once the marker is seen the small reading is not tried.
    if (HasEndMarker(abTail))
        return RecogniseLargeTrailer(source, details);
    const unsigned char nWhitening = abTail[4];
    WhitenRange(abTail, 0, 3, nWhitening);
    const uint32_t nLength = LoadSmallTrailerLength(abTail);
    const TailReading tail{nLength, nTailPosition, nWhitening, TrailerVariant::Small};
    return RecogniseHeader(source, tail, details);
}

}  // namespace

TrailerDetails::~TrailerDetails()
{
    SecureWipe(strPassword);
}

std::vector<unsigned char> BuildSmallTrailer(const unsigned char* pHead, int64_t nDataLength,
                                             const KeySettings& settings, CRuntimeRandom& random)
{
    if (!CanBuild(nDataLength, settings))
        return {};
    const size_t nHeader = HeaderLength(settings.strPassword.size());
    CWipedBytes work(nHeader + kSmallTailLength);
    const unsigned char nWhitening = WhiteningByte(settings.type, random);
    FillHeader(work.Data(), nHeader, nWhitening, settings, random);
    StoreSmallTrailerLength(static_cast<uint32_t>(nDataLength), work.Data() + nHeader);
    WhitenRange(work.Data(), 1, nHeader + 3, nWhitening);
    work[nHeader + 4] = nWhitening;
    CipherHeader(work.Data(), nHeader, pHead, HeadLengthFor(nDataLength), true);
    return {work.Data(), work.Data() + work.Size()};
}

std::vector<unsigned char> BuildLargeTrailer(const unsigned char* pHead, int64_t nDataLength,
                                             const KeySettings& settings, CRuntimeRandom& random)
{
    if (!CanBuild(nDataLength, settings))
        return {};
    const size_t nHeader = HeaderLength(settings.strPassword.size());
    CWipedBytes work(nHeader + kLargeTailLength);
    const unsigned char nWhitening = WhiteningByte(settings.type, random);
    FillHeader(work.Data(), nHeader, nWhitening, settings, random);
    // Little-endian, then rotated left by one bit as one 8-byte string.
    StoreLittleEndian64(static_cast<uint64_t>(nDataLength), work.Data() + nHeader);
    RotateBufferLeft(work.Data() + nHeader, 8);
    WhitenRange(work.Data(), 1, nHeader + 7, nWhitening);
    work[nHeader + 8] = nWhitening;
    CipherHeader(work.Data(), nHeader, pHead, HeadLengthFor(nDataLength), true);
    for (size_t k = 0; k < sizeof kEndMarker; ++k)
        work[nHeader + 9 + k] = kEndMarker[k] ^ nWhitening;
    return {work.Data(), work.Data() + work.Size()};
}

std::vector<unsigned char> BuildTrailer(const unsigned char* pHead, int64_t nDataLength, const KeySettings& settings,
                                        CRuntimeRandom& random)
{
    if (nDataLength >= kLargeTrailerFrom)
        return BuildLargeTrailer(pHead, nDataLength, settings, random);
    return BuildSmallTrailer(pHead, nDataLength, settings, random);
}

bool ReadTrailerDetails(IFileLayer& layer, int nFile, TrailerDetails& details, int* pnReadError)
{
    TrailerSource source{layer, nFile};
    const bool bRecognised = RecogniseTrailer(source, details);
    source.layer.Seek(nFile, 0, SEEK_SET);
    if (pnReadError != nullptr)
        *pnReadError = bRecognised ? 0 : source.nReadError;
    return bRecognised;
}

int32_t ReadTrailer(IFileLayer& layer, int nFile)
{
    TrailerDetails details;
    return ReadTrailerDetails(layer, nFile, details) ? details.nTrailerLength : 0;
}
