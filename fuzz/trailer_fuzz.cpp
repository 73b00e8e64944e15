// The trailer readers on arbitrary file contents: whatever the bytes, a reader
// answers "no trailer" or a length that fits the file, leaves the position at 0,
// and agrees with the detailed reading. A trailer that is recognised is rebuilt
// from what it records and must read back the same. Forged inputs go further:
// the fuzzer picks the plain header and the target enciphers it as a writer
// would, so that every header check is reached and compared with the rules.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "format/trailer.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr size_t kSmallTail = 5;
constexpr size_t kLargeTail = 13;

int TrailerFile()
{
    static const int nFile = memfd_create("zelta-trailer-fuzz", MFD_CLOEXEC);
    FUZZ_CHECK(nFile >= 0);
    return nFile;
}

// The file becomes nHole bytes of hole followed by the bytes; the position is left
// at the end, so that the readers must put it back to 0 themselves.
int64_t FillFile(int nFile, int64_t nHole, const unsigned char* pData, size_t nLength)
{
    FUZZ_CHECK(ftruncate(nFile, 0) == 0);
    FUZZ_CHECK(ftruncate(nFile, nHole) == 0);
    size_t nDone = 0;
    while (nDone < nLength) {
        const ssize_t nWritten = pwrite(nFile, pData + nDone, nLength - nDone, nHole + static_cast<off_t>(nDone));
        FUZZ_CHECK(nWritten > 0);
        nDone += static_cast<size_t>(nWritten);
    }
    const int64_t nSize = nHole + static_cast<int64_t>(nLength);
    FUZZ_CHECK(lseek(nFile, 0, SEEK_END) == nSize);
    return nSize;
}

int64_t Position(int nFile)
{
    return lseek(nFile, 0, SEEK_CUR);
}

Bytes HeadOf(int nFile, int64_t nDataLength)
{
    Bytes head(static_cast<size_t>(std::min<int64_t>(16, nDataLength)));
    FUZZ_CHECK(pread(nFile, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()));
    return head;
}

// Every reader, on whatever the file holds.
void CheckReaders(int nFile, int64_t nSize, TrailerDetails& details, bool& bRecognised)
{
    const int32_t nLength = ReadTrailer(PosixFileLayer(), nFile);
    FUZZ_CHECK(Position(nFile) == 0);
    FUZZ_CHECK(nLength == 0 || (nLength >= 21 && nLength <= nSize));

    lseek(nFile, 0, SEEK_END);
    int nReadError = -1;
    bRecognised = ReadTrailerDetails(PosixFileLayer(), nFile, details, &nReadError);
    FUZZ_CHECK(Position(nFile) == 0);
    FUZZ_CHECK(bRecognised == (nLength != 0));
    if (!bRecognised) {
        FUZZ_CHECK(nReadError == 0);
        return;
    }
    FUZZ_CHECK(details.nTrailerLength == nLength);
    FUZZ_CHECK(details.nDataLength + nLength == nSize);
    FUZZ_CHECK(MethodNumber(details.method) >= 0 && MethodNumber(details.method) <= 2);
    FUZZ_CHECK(details.type.nValue >= 0 && details.type.nValue <= 15);
    FUZZ_CHECK(details.strPassword.size() <= kMaxTrailerPassword);
    FUZZ_CHECK(details.variant != TrailerVariant::Large || nLength >= 29);
}

// What a recognised trailer records, written again by the writer, reads back the same.
// (A writer puts no trailer behind empty data, though a reader accepts one there.)
void CheckRebuilt(int nFile, const TrailerDetails& details)
{
    if (details.nDataLength == 0)
        return;
    const KeySettings settings(details.strPassword, details.type, details.method);
    const Bytes head = HeadOf(nFile, details.nDataLength);
    CRuntimeRandom random;
    const Bytes trailer = BuildTrailer(head.data(), details.nDataLength, settings, random);
    FUZZ_CHECK(!trailer.empty());
    FUZZ_CHECK(ftruncate(nFile, details.nDataLength) == 0);
    FUZZ_CHECK(pwrite(nFile, trailer.data(), trailer.size(), details.nDataLength) ==
               static_cast<ssize_t>(trailer.size()));

    TrailerDetails again;
    FUZZ_CHECK(ReadTrailerDetails(PosixFileLayer(), nFile, again));
    FUZZ_CHECK(again.nDataLength == details.nDataLength);
    FUZZ_CHECK(again.nTrailerLength == static_cast<int32_t>(trailer.size()));
    FUZZ_CHECK(again.type == details.type && again.method == details.method);
    FUZZ_CHECK(again.strPassword == details.strPassword);
    FUZZ_CHECK((again.variant == TrailerVariant::Large) == (details.nDataLength >= kLargeTrailerFrom));
}

// The recognition rules, applied to the plain header the fuzzer chose.
bool HeaderFollowsTheRules(const Forgery& forgery)
{
    const Bytes& block = forgery.plainHeader;
    const size_t nMaxHeader = forgery.bLargeTail ? 352 : 360;
    if (forgery.nRecordedLength != forgery.nDataLength || block.size() < 16 || block.size() > nMaxHeader)
        return false;
    if (std::memcmp(block.data() + 1, "Zelta", 5) != 0 || block[7] != 0)
        return false;
    if (((block[6] >> 4) & 1) != 0 && (block[0] & 1) == 0)
        return false;
    return (block[6] & 0x0F) <= 2;
}

bool SmallTailLooksLarge(const Forgery& forgery, const Bytes& file)
{
    const unsigned char* pTail = file.data() + file.size() - kSmallTail;
    return !forgery.bLargeTail && (pTail[1] ^ pTail[0]) == 'Z' && (pTail[2] ^ pTail[0]) == 'e' &&
           (pTail[3] ^ pTail[0]) == 'l' && (pTail[4] ^ pTail[0]) == 't';
}

void CheckForgery(const Forgery& forgery, const Bytes& file, bool bRecognised, const TrailerDetails& details)
{
    if (SmallTailLooksLarge(forgery, file))
        return;
    const bool bShouldMatch = HeaderFollowsTheRules(forgery);
    FUZZ_CHECK(bRecognised == bShouldMatch || (bRecognised && forgery.nRecordedLength != forgery.nDataLength));
    if (!bRecognised || !bShouldMatch)
        return;
    const Bytes& block = forgery.plainHeader;
    FUZZ_CHECK(details.nDataLength == forgery.nDataLength);
    FUZZ_CHECK(details.nTrailerLength ==
               static_cast<int32_t>(block.size() + (forgery.bLargeTail ? kLargeTail : kSmallTail)));
    FUZZ_CHECK(details.type.nValue == block[6] >> 4 && MethodNumber(details.method) == (block[6] & 0x0F));
    const size_t nPassword = std::min<size_t>(block[8], block.size() - 9);
    FUZZ_CHECK(details.strPassword == std::string(block.begin() + 9, block.begin() + 9 + static_cast<long>(nPassword)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    TrailerInput input;
    if (!ParseTrailerInput(pData, nSize, input))
        return 0;
    const int nFile = TrailerFile();
    const int64_t nFileSize = FillFile(nFile, input.nHole, input.contents.data(), input.contents.size());

    TrailerDetails details;
    bool bRecognised = false;
    CheckReaders(nFile, nFileSize, details, bRecognised);
    if (input.bForged)
        CheckForgery(input.forgery, input.contents, bRecognised, details);
    if (bRecognised)
        CheckRebuilt(nFile, details);
    return 0;
}
