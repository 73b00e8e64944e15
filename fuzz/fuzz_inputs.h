#pragma once
// How the fuzz targets read their inputs. The seed maker writes its seeds in
// the same layout, and turns inputs back into files for regression tests, so
// both sides share these definitions.

#include <cstddef>
#include <cstdint>
#include <string>

#include "jobs/job_settings.h"
#include "testkit/bytes.h"

// --- the trailer readers ------------------------------------------------------
// [placement][rest...]. The readers only seek, so the large placements are sparse
// files: a hole followed by the rest.
enum TrailerPlacement : uint8_t {
    kPlaceAsIs = 0,             // the file is the rest
    kPlaceBehindLargeHole = 1,  // 4 GiB of hole, then the rest: large tails can match
    kPlaceBehindSmallHole = 2,  // just under 4 GiB of hole, then the rest
    kPlaceForged = 3,           // the rest describes a trailer to forge, see below
    kPlacementCount = 4,
};
constexpr int64_t kLargeHole = int64_t{1} << 32;
constexpr int64_t kSmallHole = (int64_t{1} << 32) - 64;

// Forged: [flags][data length n][8 length bytes when kForgeOwnLength][plain header...].
// The file is n pattern bytes, the plain header block (zero-padded to whole 8-byte
// blocks, at least one) whitened with its own byte 0 and enciphered as a writer
// would, then the tail. So the header checks see bytes the fuzzer chose.
enum ForgeFlags : uint8_t {
    kForgeLargeTail = 1,  // the 13-byte tail instead of the 5-byte one
    kForgeOwnLength = 2,  // the tail records the given length instead of n
};

struct Forgery {
    Bytes plainHeader;  // before whitening and encipherment
    int64_t nDataLength = 0;
    int64_t nRecordedLength = 0;
    bool bLargeTail = false;
};

// The file an input stands for: nHole bytes of hole, then the contents.
struct TrailerInput {
    int64_t nHole = 0;
    Bytes contents;
    bool bForged = false;
    Forgery forgery;
};

// False for an input too short to describe a file.
bool ParseTrailerInput(const uint8_t* pData, size_t nSize, TrailerInput& input);

// The input that forges a file with this plain header, for the seeds.
Bytes ForgedTrailerInput(uint8_t nFlags, uint8_t nDataLength, const Bytes& plainHeader);

// --- the decrypting jobs ----------------------------------------------------------
// [settings][options][faults][source...]
//   settings: low nibble modulo 15 is the type index; 0x10 forces past a trailer
//             that records other settings, or past none.
//   options:  low two bits pick the password; 0x04 puts kZeroRun zero bytes into the
//             source after its first kZeroRunAfter bytes, so that short inputs still
//             cross a chunk boundary; the other bits set up the file system (below).
//   faults:   one failing call of the file layer (FaultPlan::FromByte).
constexpr size_t kZeroRun = 32752;
constexpr size_t kZeroRunAfter = 17;
constexpr size_t kJobHeader = 3;
constexpr uint8_t kSettingsForce = 0x10;
constexpr uint8_t kOptionZeroRun = 0x04;
constexpr uint8_t kOptionEarlierDestination = 0x08;  // a file of that name exists already
constexpr uint8_t kOptionNoUnnamedFiles = 0x10;      // O_TMPFILE unsupported
constexpr uint8_t kOptionNoDescriptorLinks = 0x20;   // no /proc/self/fd to name one by
constexpr uint8_t kOptionShortTransfers = 0x40;      // reads and writes move half of what is asked
constexpr uint8_t kOptionPublicSource = 0x80;        // the source is 0644 rather than 0600
const std::string& FuzzPassword(uint8_t nOptions);
int32_t FuzzType(uint8_t nSettings);

struct JobInput {
    uint8_t nSettings = 0;
    uint8_t nOptions = 0;
    uint8_t nFaults = 0;
    Bytes source;
};
// False for an input too short to hold the header.
bool ParseJobInput(const uint8_t* pData, size_t nSize, JobInput& input);

// --- the round trip -------------------------------------------------------------
// [cipher][password length][shape][variation][password...][content...]
//   cipher:    low nibble modulo 15 is the type index, high nibble modulo 3 the method.
//   password:  as many bytes as the length says, taken from the input while it
//              lasts and filled with letters after that (every trailer length).
//   shape:     0x80 gives the content k chunks plus d bytes (k from bits 5-6 plus 1,
//              d from bits 0-4 less 16), the rest of the input repeated to fill
//              it; without it the content is the rest of the input.
//   variation: the one setting that differs when decrypting again: bits 0-1 modulo 3
//              pick the password, the type or the method; 0x04 forces that decryption.
constexpr size_t kRoundTripHeader = 4;
constexpr uint8_t kShapeChunkEdge = 0x80;
constexpr uint8_t kVariationForce = 0x04;

enum class ChangedSetting { Password, Type, Method };

struct RoundTripInput {
    std::string strPassword;
    TypeIndex type;
    Method method = Method::BlockKeystream;
    Bytes content;
    ChangedSetting changed = ChangedSetting::Password;
    bool bForceChanged = false;
};
bool ParseRoundTripInput(const uint8_t* pData, size_t nSize, RoundTripInput& input);
