// Writes the seed corpus of every fuzz target from real outputs of the jobs and
// the trailer writer, and turns a fuzz input back into the file it stands for
// (for regression tests).
//
//   zelta_fuzz_seeds CORPUS_FOLDER              (the seeds: fuzz/corpus)
//   zelta_fuzz_seeds --trailer-file INPUT FILE  (a fuzz_trailer input as a file)
//   zelta_fuzz_seeds --job-source INPUT FILE    (a fuzz_decrypt_method* input as a file)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "format/trailer.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "jobs/jobs.h"
#include "testkit/fault_plan_layer.h"

namespace {

Bytes Pattern(size_t nLength, unsigned nSeed)
{
    Bytes bytes(nLength);
    for (size_t k = 0; k < nLength; ++k)
        bytes[k] = static_cast<unsigned char>((k * 131 + nSeed * 7 + (k >> 5)) & 0xFF);
    return bytes;
}

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A real encrypted output of the jobs.
Bytes Encrypt(const Bytes& plain, const std::string& strPassword, int32_t nType, int32_t nMethod)
{
    const std::string strPlain = ScratchFolder() + "/plain";
    const std::string strOutput = ScratchFolder() + "/encrypted";
    WriteWholeFile(strPlain, plain);
    JobSettings settings;
    settings.strSource = strPlain;
    settings.strDest = strOutput;
    settings.strPassword = strPassword;
    settings.type = TypeIndex(nType);
    settings.method = MethodWithNumber(nMethod);
    CQuietHost host;
    std::atomic<bool> bBusy{false};
    FUZZ_CHECK(RunJob(settings, host, PosixFileLayer(), bBusy) == JobOutcome::Done);
    Bytes output = ReadWholeFile(strOutput);
    unlink(strOutput.c_str());
    unlink(strPlain.c_str());
    return output;
}

// Data behind a hole (whose head reads as zeros), ending in the trailer for all of it.
Bytes TailBehindHole(int64_t nHole, const Bytes& data, int32_t nType, int32_t nMethod)
{
    const KeySettings settings("fuzz", TypeIndex(nType), MethodWithNumber(nMethod));
    const unsigned char abZeroHead[16] = {};
    CRuntimeRandom random;
    return Concat(data, BuildTrailer(abZeroHead, nHole + static_cast<int64_t>(data.size()), settings, random));
}

// A plain header block as a writer fills it, before whitening.
Bytes PlainHeader(unsigned char nWhitening, int32_t nType, int32_t nMethod, const std::string& strPassword)
{
    Bytes block = {nWhitening,
                   'Z',
                   'e',
                   'l',
                   't',
                   'a',
                   static_cast<unsigned char>((nType << 4) | nMethod),
                   0,
                   static_cast<unsigned char>(strPassword.size())};
    block.insert(block.end(), strPassword.begin(), strPassword.end());
    block.resize((block.size() + 7) / 8 * 8, 0x5A);
    return block;
}

void WriteSeed(const std::string& strFolder, const std::string& strTarget, const std::string& strName,
               const Bytes& bytes)
{
    const std::string strTargetFolder = strFolder + "/" + strTarget;
    mkdir(strTargetFolder.c_str(), 0755);
    WriteWholeFile(strTargetFolder + "/" + strName, bytes);
}

void WriteTrailerSeeds(const std::string& strFolder)
{
    const auto seed = [&](const std::string& strName, uint8_t nPlacement, const Bytes& rest) {
        WriteSeed(strFolder, "fuzz_trailer", strName, Concat({nPlacement}, rest));
    };
    seed("no-trailer", kPlaceAsIs, Pattern(40, 1));
    seed("method0-type4", kPlaceAsIs, Encrypt(Pattern(100, 2), "fuzz", 3, 0));
    seed("method2-type8-empty-password", kPlaceAsIs, Encrypt(Pattern(57, 3), "", 7, 2));
    seed("one-byte-data", kPlaceAsIs, Encrypt(Pattern(1, 4), "fuzz", 1, 1));
    seed("large-tail", kPlaceBehindLargeHole, TailBehindHole(kLargeHole, Pattern(24, 5), 5, 2));
    seed("small-tail-near-4gib", kPlaceBehindSmallHole, TailBehindHole(kSmallHole, Pattern(24, 6), 2, 0));
    WriteSeed(strFolder, "fuzz_trailer", "forged-small", ForgedTrailerInput(0, 20, PlainHeader(0x10, 0, 1, "fuzz")));
    WriteSeed(strFolder, "fuzz_trailer", "forged-large-odd-type",
              ForgedTrailerInput(kForgeLargeTail, 9, PlainHeader(0x11, 1, 2, "a longer password")));
}

void WriteJobSeeds(const std::string& strFolder)
{
    for (int32_t nMethod : {0, 1, 2}) {
        const std::string strTarget = "fuzz_decrypt_method" + std::to_string(nMethod);
        const auto seed = [&](const std::string& strName, uint8_t nSettings, uint8_t nOptions, uint8_t nFaults,
                              const Bytes& source) {
            WriteSeed(strFolder, strTarget, strName, Concat({nSettings, nOptions, nFaults}, source));
        };
        seed("type1", 0, 0, 0, Encrypt(Pattern(100, 7), FuzzPassword(0), 0, nMethod));
        seed("type5", 4, 0, 0, Encrypt(Pattern(333, 8), FuzzPassword(0), 4, nMethod));
        seed("type15-empty-password", 14, 1, 0, Encrypt(Pattern(9, 9), FuzzPassword(1), 14, nMethod));
        seed("recorded-settings-differ", 2, 2, 0, Encrypt(Pattern(64, 10), FuzzPassword(0), 2, nMethod));
        seed("no-trailer", 3, 0, 0, Pattern(nMethod == 2 ? 81 : 80, 11));
        seed("zero-run", 6, kOptionZeroRun, 0, Encrypt(Pattern(17, 12), FuzzPassword(0), 6, nMethod));
        // The file system's side: a file to replace, a folder without unnamed files,
        // reads and writes cut short, a write that fails half-way, a folder's sync
        // that fails.
        seed("replaces-earlier-named-part", 0, kOptionEarlierDestination | kOptionNoUnnamedFiles, 0,
             Encrypt(Pattern(50, 13), FuzzPassword(0), 0, nMethod));
        seed("short-transfers-second-write-fails", 5, kOptionZeroRun | kOptionShortTransfers | kOptionPublicSource,
             0x10 | static_cast<uint8_t>(FaultKind::WriteFails), Encrypt(Pattern(40, 14), FuzzPassword(0), 5, nMethod));
        // The second sync is the folder's, once the output has replaced the earlier file.
        seed("replaces-earlier-folder-sync-fails", 0, kOptionEarlierDestination,
             0x10 | static_cast<uint8_t>(FaultKind::SyncFails), Encrypt(Pattern(50, 18), FuzzPassword(0), 0, nMethod));
    }
}

Bytes RoundTripSeed(uint8_t nCipher, const std::string& strPassword, uint8_t nShape, uint8_t nVariation,
                    const Bytes& content)
{
    Bytes input = {nCipher, static_cast<uint8_t>(strPassword.size()), nShape, nVariation};
    input.insert(input.end(), strPassword.begin(), strPassword.end());
    return Concat(input, content);
}

void WriteRoundTripSeeds(const std::string& strFolder)
{
    const auto seed = [&](const std::string& strName, const Bytes& input) {
        WriteSeed(strFolder, "fuzz_round_trip", strName, input);
    };
    // cipher: type index in the low nibble, method in the high one.
    seed("method0-type1", RoundTripSeed(0x00, "fuzz", 0, 0, Pattern(100, 15)));
    seed("method1-zero-in-password", RoundTripSeed(0x11, std::string("a\0bcde", 6), 0, 1, Pattern(77, 16)));
    seed("method2-cfb-two-chunks", RoundTripSeed(0x22, "password", kShapeChunkEdge | 0x20 | 16, 2, Pattern(5, 17)));
    seed("method0-one-short-of-a-chunk",
         RoundTripSeed(0x03, "abc", kShapeChunkEdge | 15, kVariationForce, Pattern(9, 18)));
    seed("longest-password", {0x15, 255, 0, 0, 'Z'});
    seed("method2-empty", RoundTripSeed(0x2E, "", 0, kVariationForce | 2, {}));
}

// The file an input stands for, a hole made with ftruncate (sparse).
void WriteInputFile(const std::string& strInput, const std::string& strFile, bool bTrailer)
{
    const Bytes input = ReadWholeFile(strInput);
    TrailerInput trailerInput;
    if (bTrailer) {
        FUZZ_CHECK(ParseTrailerInput(input.data(), input.size(), trailerInput));
    } else {
        JobInput jobInput;
        FUZZ_CHECK(ParseJobInput(input.data(), input.size(), jobInput));
        trailerInput.contents = jobInput.source;
    }
    WriteWholeFile(strFile, {});
    const int nFile = open(strFile.c_str(), O_WRONLY | O_CLOEXEC);
    FUZZ_CHECK(nFile >= 0);
    FUZZ_CHECK(ftruncate(nFile, trailerInput.nHole) == 0);
    FUZZ_CHECK(pwrite(nFile, trailerInput.contents.data(), trailerInput.contents.size(), trailerInput.nHole) ==
               static_cast<ssize_t>(trailerInput.contents.size()));
    close(nFile);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && (std::strcmp(argv[1], "--trailer-file") == 0 || std::strcmp(argv[1], "--job-source") == 0)) {
        WriteInputFile(argv[2], argv[3], std::strcmp(argv[1], "--trailer-file") == 0);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER | --trailer-file INPUT FILE | --job-source INPUT FILE\n",
                     argv[0]);
        return 2;
    }
    WriteTrailerSeeds(argv[1]);
    WriteJobSeeds(argv[1]);
    WriteRoundTripSeeds(argv[1]);
    return 0;
}
