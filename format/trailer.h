#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_layer.h"
#include "format/cipher_settings.h"
#include "format/runtime_random.h"

// The record behind every encrypted output: magic word, type and method, the
// password and the length of the data in front of it, whitened with a random
// byte and enciphered under the MD5 digest of the file's own first bytes.
// Data lengths below 4 GiB get the small tail (32-bit length), longer ones the
// large tail (64-bit length and an end marker).

enum class TrailerVariant { Small, Large };

// What a recognised trailer records.
struct TrailerDetails {
    TrailerVariant variant = TrailerVariant::Small;
    int32_t nTrailerLength = 0;
    int64_t nDataLength = 0;  // the bytes in front of the trailer
    TypeIndex type;
    Method method = Method::BlockKeystream;  // a recognised trailer records 0, 1 or 2
    std::string strPassword;                 // as recorded; wiped with the object

    TrailerDetails() = default;
    TrailerDetails(const TrailerDetails&) = delete;
    TrailerDetails& operator=(const TrailerDetails&) = delete;
    ~TrailerDetails();
};

// The length byte holds the password length, so longer passwords cannot be recorded.
constexpr size_t kMaxTrailerPassword = 255;
// From this data length on, the large tail is written.
constexpr int64_t kLargeTrailerFrom = int64_t{1} << 32;

// The trailer for nDataLength bytes whose first min(16, nDataLength) bytes are pHead.
// Empty when there is no data (nothing to key it from) or the password is too long.
// BuildTrailer picks the variant from the length; the other two force one.
std::vector<unsigned char> BuildTrailer(const unsigned char* pHead, int64_t nDataLength, const KeySettings& settings,
                                        CRuntimeRandom& random);
std::vector<unsigned char> BuildSmallTrailer(const unsigned char* pHead, int64_t nDataLength,
                                             const KeySettings& settings, CRuntimeRandom& random);
std::vector<unsigned char> BuildLargeTrailer(const unsigned char* pHead, int64_t nDataLength,
                                             const KeySettings& settings, CRuntimeRandom& random);

// The length of the trailer that the open file nFile ends with, or 0 when it ends
// with none. A tail that carries the end marker is read as the large tail only.
// The file position is 0 afterwards, whatever the outcome.
int32_t ReadTrailer(IFileLayer& layer, int nFile);

// As ReadTrailer, also telling what the trailer records. False: no trailer; then
// *pnReadError, when given, is the errno of a read that failed on the way (0 when
// the file was read and simply carries no trailer).
bool ReadTrailerDetails(IFileLayer& layer, int nFile, TrailerDetails& details, int* pnReadError = nullptr);
