// The trailer, byte for byte: its layout, both tails, the random bytes, the key
// taken from the file's head, and what the readers refuse to take for a trailer.

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "cipher/blowfish/blowfish.h"
#include "cipher/md5.h"
#include "cipher/rotate.h"
#include "format/runtime_random.h"
#include "format/trailer.h"
#include "format/trailer_byte_order.h"
#include "tests/support/job_test_support.h"

namespace {

// Lets each test give the type and method as the plain integers written into the header; both
// default to 0.
KeySettings TrailerSettings(const std::string& strPassword, int32_t nType = 0, int32_t nMethod = 0)
{
    return KeySettings(strPassword, TypeIndex(nType), MethodWithNumber(nMethod));
}

// The trailer's cipher in a file whose first bytes (at most 16) are head.
CBlowfish TrailerCipher(const Bytes& head)
{
    // The key is the 16-byte MD5 digest of the head, and the zero two-word vector means CBC starts
    // from all zeros.
    unsigned char abKey[16];
    CMd5 md5;
    md5.Digest(head.data(), static_cast<uint32_t>(head.size()), abKey);
    const uint32_t anZero[2] = {0, 0};
    return CBlowfish(abKey, 16, 7, anZero);
}

// The header block as the writer assembled it, whitening removed.
Bytes DecipherHeader(const Bytes& trailer, size_t nHeader, const Bytes& head)
{
    // Deciphers the first nHeader bytes in CBC, then undoes the whitening. Every byte after byte 0
    // was XORed with byte 0, which is W and comes out plain, so the loop starts at 1.
    Bytes block(trailer.begin(), trailer.begin() + static_cast<ptrdiff_t>(nHeader));
    TrailerCipher(head).Decrypt(block.data(), block.data(), static_cast<uint32_t>(nHeader), BlowfishMode::Cbc);
    for (size_t k = 1; k < nHeader; ++k)
        block[k] ^= block[0];
    return block;
}

// Opens strPath, runs the reader, and checks that it hands the file back at offset 0.
int32_t ReadTrailerOf(const std::string& strPath)
{
    const int nFile = open(strPath.c_str(), O_RDONLY);
    if (nFile < 0)
        return -1;
    // Leaves offset 0 before the read, so the check below proves that the reader rewinds to 0 and
    // does not merely leave the position alone.
    lseek(nFile, 3, SEEK_SET);
    const int32_t nLength = ReadTrailer(PosixFileLayer(), nFile);
    EXPECT_EQ(lseek(nFile, 0, SEEK_CUR), 0) << "file position after reading " << strPath;
    close(nFile);
    return nLength;
}

// Builds a small tail of 5 bytes: the length in small-trailer order with each byte XORed with the
// whitening, then the whitening itself in plain.
Bytes SmallTail(uint32_t nLength, unsigned char nWhitening)
{
    Bytes tail(4);
    StoreSmallTrailerLength(nLength, tail.data());
    for (auto& byte : tail)
        byte ^= nWhitening;
    tail.push_back(nWhitening);
    return tail;
}

// Builds a large tail of 13 bytes: the rotated little-endian length, the plain whitening, then the
// whitened end marker. For example, 0x100000080 is stored as 80 00 00 00 01 00 00 00 and rotates
// to 00 00 00 00 02 00 00 01.
Bytes LargeTail(uint64_t nLength, unsigned char nWhitening)
{
    Bytes tail(8);
    StoreLittleEndian64(nLength, tail.data());
    RotateBufferLeft(tail.data(), 8);
    for (auto& byte : tail)
        byte ^= nWhitening;
    tail.push_back(nWhitening);
    for (char c : std::string("Zelt"))
        tail.push_back(static_cast<unsigned char>(c ^ nWhitening));
    return tail;
}

// Other tests build a fresh CRuntimeRandom so that they can predict W and the padding from this
// same sequence.
TEST(RuntimeRandom, FollowsTheClassicRuntimeSequenceFromItsInitialState)
{
    CRuntimeRandom random;
    const int32_t anExpected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int32_t nExpected : anExpected)
        EXPECT_EQ(random.Next(), nExpected);
}

// nExpected is the whole trailer's length: the padded header plus the tail.
struct LengthCase {
    std::string strPassword;
    bool bLarge;
    size_t nExpected;
};

class TrailerLength : public testing::TestWithParam<LengthCase> {};

// The header holds 9 fixed bytes (W, the five magic bytes, type and method, a zero and the
// password length) plus the password, rounded up to whole 8-byte blocks. The small tail adds 5
// bytes and the large tail adds 13.
TEST_P(TrailerLength, HeaderIsPaddedToWholeBlocksAndReadBack)
{
    const LengthCase& param = GetParam();
    const KeySettings settings = TrailerSettings(param.strPassword, 5, 1);
    const Bytes data = PatternBytes(100);
    CRuntimeRandom random;
    const Bytes trailer = param.bLarge ? BuildLargeTrailer(data.data(), 100, settings, random)
                                       : BuildSmallTrailer(data.data(), 100, settings, random);
    ASSERT_EQ(trailer.size(), param.nExpected);

    CTempFolder folder;
    WriteFile(folder / "f", Concat(data, trailer));
    EXPECT_EQ(ReadTrailerOf(folder / "f"), static_cast<int32_t>(param.nExpected));
    const int nFile = open((folder / "f").c_str(), O_RDONLY);
    TrailerDetails details;
    ASSERT_TRUE(ReadTrailerDetails(PosixFileLayer(), nFile, details));
    close(nFile);
    EXPECT_EQ(details.variant, param.bLarge ? TrailerVariant::Large : TrailerVariant::Small);
    EXPECT_EQ(details.nDataLength, 100);
    EXPECT_EQ(details.type, TypeIndex(5));
    EXPECT_EQ(details.method, Method::Lfsr);
    EXPECT_EQ(details.strPassword, param.strPassword);
}

// Worked rows: "" gives 9 bytes, padded to 16, plus 5 = 21. "1234567" gives exactly 16. "12345678"
// gives 17, padded to 24, plus 5 = 29. 255 characters give 264, already whole blocks.
INSTANTIATE_TEST_SUITE_P(Passwords, TrailerLength,
                         testing::Values(LengthCase{"", false, 21}, LengthCase{"1234567", false, 21},
                                         LengthCase{"12345678", false, 29}, LengthCase{"", true, 29},
                                         LengthCase{"12345678", true, 37},
                                         LengthCase{std::string(255, 'p'), false, 264 + 5},
                                         LengthCase{std::string(255, 'p'), true, 264 + 13}));

// Type 13 with method 2 packs into byte 6 as 0xD2. Byte 8 is the password length, 6, and 9 + 6 =
// 15 leaves one padding byte before 16.
TEST(Trailer, HeaderBlockHoldsWMagicTypeMethodAndPassword)
{
    const Bytes data = PatternBytes(40);
    const Bytes head(data.begin(), data.begin() + 16);
    CRuntimeRandom random;
    const Bytes trailer = BuildSmallTrailer(data.data(), 40, TrailerSettings("secret", 13, 2), random);
    const Bytes block = DecipherHeader(trailer, 16, head);
    EXPECT_EQ(block[0], trailer.back()) << "deciphered byte 0 is the plain W";
    EXPECT_EQ(std::string(block.begin() + 1, block.begin() + 6), "Zelta");
    EXPECT_EQ(block[6], (13 << 4) | 2);
    EXPECT_EQ(block[7], 0);
    EXPECT_EQ(block[8], 6);
    EXPECT_EQ(std::string(block.begin() + 9, block.begin() + 15), "secret");
}

TEST(Trailer, RandomBytesAreWFirstThenThePadding)
{
    // W = (rand() * 2) mod 256 for an even type; the one padding byte is the next rand().
    const Bytes data = PatternBytes(16);
    CRuntimeRandom random;
    const Bytes trailer = BuildSmallTrailer(data.data(), 16, TrailerSettings("123456", 0), random);
    CRuntimeRandom expected;
    const unsigned nW = (expected.NextByte() * 2u) & 0xFFu;
    const unsigned nPadding = expected.NextByte();
    EXPECT_EQ(trailer.back(), nW);
    // "123456" fills the header up to byte 14, so byte 15 is the single padding byte, drawn right
    // after W.
    EXPECT_EQ(DecipherHeader(trailer, 16, data)[15], nPadding);
}

TEST(Trailer, SmallTailStoresTheLengthBitsSixteenEightZeroTwentyFour)
{
    const Bytes head = PatternBytes(16);
    CRuntimeRandom random;
    // Only the 16 head bytes feed the key, so a length far beyond the buffer can be recorded.
    const Bytes trailer = BuildSmallTrailer(head.data(), 0x12345678, TrailerSettings(""), random);
    // With an empty password the header is 16 bytes, so the tail spans bytes 16 to 20 and W is
    // byte 20. For 0x12345678, bits 16-23, 8-15, 0-7 and 24-31 give 34 56 78 12.
    const unsigned char nW = trailer[20];
    const Bytes lengthBytes = {
        static_cast<unsigned char>(trailer[16] ^ nW), static_cast<unsigned char>(trailer[17] ^ nW),
        static_cast<unsigned char>(trailer[18] ^ nW), static_cast<unsigned char>(trailer[19] ^ nW)};
    EXPECT_EQ(lengthBytes, (Bytes{0x34, 0x56, 0x78, 0x12}));
}

TEST(Trailer, LargeTailStoresTheRotatedLittleEndianLengthAndTheEndMarker)
{
    const Bytes head = PatternBytes(16);
    CRuntimeRandom random;
    // 0x100000080 needs more than 32 bits, so the large tail is used. Its 29 bytes are the 16-byte
    // header plus 13, with W at byte 24.
    const Bytes trailer = BuildLargeTrailer(head.data(), 0x100000080LL, TrailerSettings(""), random);
    ASSERT_EQ(trailer.size(), 29u);
    const unsigned char nW = trailer[24];
    Bytes lengthBytes(trailer.begin() + 16, trailer.begin() + 24);
    for (auto& byte : lengthBytes)
        byte ^= nW;
    EXPECT_EQ(lengthBytes, (Bytes{0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01}));
    const std::string strMarker = {static_cast<char>(trailer[25] ^ nW), static_cast<char>(trailer[26] ^ nW),
                                   static_cast<char>(trailer[27] ^ nW), static_cast<char>(trailer[28] ^ nW)};
    EXPECT_EQ(strMarker, "Zelt");
}

TEST(Trailer, LowBitOfWIsTheParityOfTheTypeIndex)
{
    const Bytes head = PatternBytes(16);
    // Draws W twenty times for each of 15 type indexes from one running sequence, so the parity
    // rule is checked across many random values.
    for (int32_t nType = 0; nType < 15; ++nType) {
        CRuntimeRandom random;
        for (int k = 0; k < 20; ++k) {
            const Bytes trailer = BuildSmallTrailer(head.data(), 16, TrailerSettings("pw", nType), random);
            ASSERT_EQ(trailer.back() & 1, nType & 1) << "type index " << nType;
        }
    }
}

class ShortOutput : public testing::TestWithParam<size_t> {};

// Outputs shorter than 16 bytes key the trailer from the digest of only the bytes they have. The
// cases from 16 upward take the first 16 bytes.
TEST_P(ShortOutput, IsKeyedFromExactlyItsOwnBytes)
{
    const size_t nLength = GetParam();
    const Bytes data = PatternBytes(nLength, 7);
    CTempFolder folder;
    CRuntimeRandom random;
    WriteFile(folder / "f",
              Concat(data, BuildTrailer(data.data(), static_cast<int64_t>(nLength), TrailerSettings("pw", 3), random)));
    const Bytes written = ReadFile(folder / "f");
    // With "pw" the header is 9 + 2 = 11 bytes, padded to 16, plus the 5-byte small tail: 21.
    ASSERT_EQ(written.size(), nLength + 21);
    const Bytes trailer(written.begin() + static_cast<ptrdiff_t>(nLength), written.end());
    const Bytes head(data.begin(), data.begin() + static_cast<ptrdiff_t>(std::min<size_t>(nLength, 16)));
    const Bytes block = DecipherHeader(trailer, 16, head);
    EXPECT_EQ(std::string(block.begin() + 1, block.begin() + 6), "Zelta");
    EXPECT_EQ(ReadTrailerOf(folder / "f"), 21);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShortOutput, testing::Values(1, 2, 9, 15, 16, 17, 100));

// Nothing to key an empty output's trailer from, and no room to record a longer password.
TEST(Trailer, NoneForEmptyDataOrAPasswordTooLongToRecord)
{
    const Bytes data = PatternBytes(10);
    CRuntimeRandom random;
    EXPECT_TRUE(BuildTrailer(data.data(), 0, TrailerSettings("pw"), random).empty());
    // The password length sits in one header byte, so 255 characters is the most that can be
    // recorded, as the 255-character rows above show.
    EXPECT_TRUE(BuildTrailer(data.data(), 10, TrailerSettings(std::string(256, 'x')), random).empty());
}

struct SparseCase {
    int64_t nDataLength;
    int32_t nTrailer;
    TrailerVariant variant;
};

class SparseFile : public testing::TestWithParam<SparseCase> {};

// The trailer code only seeks, so files of 4 GiB cost no disk space here.
TEST_P(SparseFile, GetsTheTailItsLengthNeeds)
{
    const SparseCase& param = GetParam();
    CTempFolder folder;
    const std::string strPath = folder / "sparse";
    const Bytes head = PatternBytes(16);
    WriteFile(strPath, head);
    // Grows the 16-byte file into a hole of nDataLength bytes. If the file system refuses, the
    // test skips.
    if (truncate(strPath.c_str(), param.nDataLength) != 0)
        GTEST_SKIP() << "this file system takes no sparse file of " << param.nDataLength << " bytes";
    CRuntimeRandom random;
    const Bytes trailer = BuildTrailer(head.data(), param.nDataLength, TrailerSettings(""), random);
    const int nAppend = open(strPath.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(nAppend, 0);
    ASSERT_EQ(write(nAppend, trailer.data(), trailer.size()), static_cast<ssize_t>(trailer.size()));
    close(nAppend);
    struct stat status {};
    ASSERT_EQ(stat(strPath.c_str(), &status), 0);
    EXPECT_EQ(status.st_size, param.nDataLength + param.nTrailer);
    EXPECT_EQ(ReadTrailerOf(strPath), param.nTrailer);
    const int nFile = open(strPath.c_str(), O_RDONLY);
    TrailerDetails details;
    ASSERT_TRUE(ReadTrailerDetails(PosixFileLayer(), nFile, details));
    close(nFile);
    EXPECT_EQ(details.variant, param.variant);
    EXPECT_EQ(details.nDataLength, param.nDataLength);
}

// 2^32 - 1 is the largest length the small tail records, giving 16 + 5 = 21. 2^32 needs the large
// tail, giving 16 + 13 = 29.
INSTANTIATE_TEST_SUITE_P(AroundFourGiB, SparseFile,
                         testing::Values(SparseCase{(int64_t{1} << 32) - 1, 21, TrailerVariant::Small},
                                         SparseCase{int64_t{1} << 32, 29, TrailerVariant::Large}));

// Files that must read as "no trailer" (0, file position 0), none of them out of bounds.
struct NotATrailerCase {
    const char* pszName;
    Bytes (*make)();
};

// These valid files are the base for the altered rows below, each of which spoils one thing the
// reader checks.
Bytes ValidSmallFile()
{
    const Bytes data = PatternBytes(100);
    CRuntimeRandom random;
    return Concat(data, BuildSmallTrailer(data.data(), 100, TrailerSettings("pw", 4), random));
}

Bytes ValidLargeFile()
{
    const Bytes data = PatternBytes(100);
    CRuntimeRandom random;
    return Concat(data, BuildLargeTrailer(data.data(), 100, TrailerSettings("pw", 4), random));
}

// Header length is the file size minus the recorded data length minus the tail. For example, 405 -
// 400 - 5 = 0, 405 - 32 - 5 = 368 (over 360), 405 - 380 - 5 = 20 (not whole blocks), and 413 - 40
// - 13 = 360 (over 352).
const NotATrailerCase kNotTrailers[] = {
    {"Empty", [] { return Bytes{}; }},
    {"ShorterThanTheSmallTail",
     [] {
         // Three bytes are fewer than even the 5-byte small tail.
         return Bytes{1, 2, 3};
     }},
    {"PlainData", [] { return PatternBytes(1000); }},
    {"AlteredPlainW",
     [] {
         Bytes file = ValidSmallFile();
         // The last byte is the plain W, so flipping it breaks the match with the whitened bytes.
         file.back() ^= 0x40;
         return file;
     }},
    {"AlteredPlainWOfTheLargeTail",
     [] {
         Bytes file = ValidLargeFile();
         // In the large tail, W comes just before the four marker bytes, so it sits at size minus
         // 5.
         file[file.size() - 5] ^= 0x40;
         return file;
     }},
    {"AlteredHeadChangesTheKey",
     [] {
         Bytes file = ValidSmallFile();
         // One changed head byte gives a different MD5 key, so the header no longer deciphers to
         // the magic word.
         file[0] ^= 1;
         return file;
     }},
    {"HeaderLengthZero", [] { return Concat(PatternBytes(400), SmallTail(400, 0x22)); }},
    {"HeaderLongerThanTheSmallBound", [] { return Concat(PatternBytes(400), SmallTail(400 - 368, 0x22)); }},
    {"HeaderNotWholeBlocks", [] { return Concat(PatternBytes(400), SmallTail(400 - 20, 0x22)); }},
    {"DataLengthBeyondTheTail", [] { return Concat(PatternBytes(400), SmallTail(0xFFFFFFF0u, 0x22)); }},
    {"LargeHeaderLongerThanItsBound", [] { return Concat(PatternBytes(400), LargeTail(400 - 360, 0x5A)); }},
    {"LargeDataLengthBeyondTheTail", [] { return Concat(PatternBytes(400), LargeTail(401, 0x5A)); }},
    {"LargeDataLengthAboveAnyFile", [] { return Concat(PatternBytes(400), LargeTail(~uint64_t{0} - 3, 0x5A)); }},
    {"EndMarkerAlone", [] { return LargeTail(0, 0x11); }},
    {"EndMarkerWithoutAValidLargeHeader", [] { return Concat(PatternBytes(200), LargeTail(200 - 16, 0x11)); }},
};

class NotATrailer : public testing::TestWithParam<NotATrailerCase> {};

// A result of 0, with ReadTrailerOf also checking that the position is back at 0, is how "no
// trailer" reads.
TEST_P(NotATrailer, ReadsAsNone)
{
    CTempFolder folder;
    WriteFile(folder / "f", GetParam().make());
    EXPECT_EQ(ReadTrailerOf(folder / "f"), 0);
}

// A table row's name in the test's name.
template <class Case>
std::string RowName(const testing::TestParamInfo<Case>& param)
{
    return param.param.pszName;
}

INSTANTIATE_TEST_SUITE_P(Files, NotATrailer, testing::ValuesIn(kNotTrailers), RowName<NotATrailerCase>);

// A header block of nHeader bytes as another writer could make it: valid fields and
// the password "pw", then zero padding up to the length; whitened and enciphered
// under the digest of head as the trailer's own writer does.
Bytes ForgedHeader(size_t nHeader, const Bytes& head, unsigned char nWhitening)
{
    Bytes block(nHeader, 0);
    // Magic word, "Type 5" with method 1, the zero byte, the password's length and the password.
    const unsigned char abFields[] = {'Z', 'e', 'l', 't', 'a', 0x41, 0, 2, 'p', 'w'};
    std::memcpy(block.data() + 1, abFields, sizeof abFields);
    // Whitens every byte after byte 0, padding included, then stores W plain in byte 0, which is
    // the inverse of DecipherHeader.
    for (size_t k = 1; k < nHeader; ++k)
        block[k] ^= nWhitening;
    block[0] = nWhitening;
    TrailerCipher(head).Encrypt(block.data(), block.data(), static_cast<uint32_t>(nHeader), BlowfishMode::Cbc);
    return block;
}

// The readers take header blocks up to what the writer's work area holds, and no
// more: 360 bytes behind the small tail, 352 behind the large one.
struct HeaderBoundCase {
    const char* pszName;
    TrailerVariant variant;
    size_t nHeader;
    int32_t nExpected;
};

class HeaderBound : public testing::TestWithParam<HeaderBoundCase> {};

TEST_P(HeaderBound, DecidesWhetherTheTrailerIsTaken)
{
    const HeaderBoundCase& param = GetParam();
    const Bytes data = PatternBytes(100);
    const Bytes head(data.begin(), data.begin() + 16);
    // The same W goes into header byte 0 and into the tail, as in the writer's own trailers, where
    // the deciphered byte 0 equals the tail's last byte.
    const unsigned char nWhitening = 0x36;
    // Both tails record a data length of 100, so the forged block between the data and the tail is
    // the whole header the reader sees.
    const Bytes tail = param.variant == TrailerVariant::Large ? LargeTail(100, nWhitening) : SmallTail(100, nWhitening);
    CTempFolder folder;
    WriteFile(folder / "f", Concat(Concat(data, ForgedHeader(param.nHeader, head, nWhitening)), tail));
    EXPECT_EQ(ReadTrailerOf(folder / "f"), param.nExpected);
}

// An accepted row returns the header plus its tail: 360 + 5 = 365 and 352 + 13 = 365. One 8-byte
// block more reads as no trailer.
const HeaderBoundCase kHeaderBounds[] = {
    {"SmallAtItsBound", TrailerVariant::Small, 360, 360 + 5},
    {"SmallOneBlockPast", TrailerVariant::Small, 368, 0},
    {"LargeAtItsBound", TrailerVariant::Large, 352, 352 + 13},
    {"LargeOneBlockPast", TrailerVariant::Large, 360, 0},
};

INSTANTIATE_TEST_SUITE_P(Lengths, HeaderBound, testing::ValuesIn(kHeaderBounds), RowName<HeaderBoundCase>);

TEST(Trailer, ValidFilesReadBackAtPositionZero)
{
    CTempFolder folder;
    WriteFile(folder / "small", ValidSmallFile());
    WriteFile(folder / "large", ValidLargeFile());
    // 21 and 29 are the 16-byte "pw" header plus the small tail and the large tail.
    EXPECT_EQ(ReadTrailerOf(folder / "small"), 21);
    EXPECT_EQ(ReadTrailerOf(folder / "large"), 29);
}

}  // namespace
