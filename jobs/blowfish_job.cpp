// Method 2: Blowfish over zero-padded 8-byte blocks, behind one leading byte
// that holds the padding count masked with a value derived from the password.

#include <algorithm>
#include <cstring>
#include <optional>

#include "cipher/blowfish/blowfish.h"
#include "cipher/rotate.h"
#include "jobs/file_io.h"
#include "jobs/job_frame.h"
#include "jobs/job_messages.h"
#include "jobs/job_progress.h"
#include "jobs/jobs.h"
#include "jobs/secure_wipe.h"

namespace {

// Part of the format: the chains restart every 32,768 bytes.
constexpr int64_t kBlowfishChunk = 32768;
constexpr int64_t kBlock = 8;
constexpr size_t kDefaultKeyLength = sizeof g_abBlowfishDefaultKey;

int64_t RoundUpToBlock(int64_t nLength)
{
    return (nLength + kBlock - 1) / kBlock * kBlock;
}

int64_t ChunkLength(int64_t nSize)
{
    return nSize > kBlowfishChunk ? kBlowfishChunk : RoundUpToBlock(nSize);
}

// Zero bytes that make nSize a multiple of 8.
int32_t PaddingCount(int64_t nSize)
{
    return static_cast<int32_t>((kBlock - nSize % kBlock) % kBlock);
}

// The key material (the password, or the default key when it is empty) rotated left
// one bit per type step, folded by XOR, and XORed with a byte of the default key.
unsigned char LeadingByteMask(const JobSettings& settings)
{
    const std::string& strPassword = settings.strPassword;
    CWipedBytes material = strPassword.empty()
                               ? CWipedBytes(g_abBlowfishDefaultKey, kDefaultKeyLength)
                               : CWipedBytes(reinterpret_cast<const unsigned char*>(strPassword.data()),
                                             strPassword.size());
    const auto nLength = static_cast<int32_t>(material.Size());
    // A rotation by the string's whole bit length changes nothing, so the count is taken
    // modulo it; for types 0 to 14 that is the count itself.
    const int32_t nRotations = std::max(settings.nType, 0) % (8 * nLength);
    for (int32_t k = 0; k < nRotations; ++k)
        RotateBufferLeft(material.Data(), nLength);
    unsigned char nMask = 0;
    for (size_t k = 0; k < material.Size(); ++k)
        nMask ^= material[k];
    const auto nIndex = static_cast<size_t>(static_cast<uint32_t>(settings.nType) % kDefaultKeyLength);
    return static_cast<unsigned char>(nMask ^ g_abBlowfishDefaultKey[nIndex]);
}

struct BlowfishPass {
    int nSource;
    int64_t nSize;    // bytes still to read after the leading byte
    int64_t nChunk;
    int32_t nPadding; // taken off the last chunk when decrypting
};

void CipherChunks(CJobContext& context, const BlowfishPass& pass, CJobOutput& output, CChunkProgress& progress)
{
    const JobSettings& settings = context.Settings();
    const bool bEncrypt = context.Encrypting();
    const CWipedBytes key(reinterpret_cast<const unsigned char*>(settings.strPassword.data()),
                          settings.strPassword.size());
    CWipedBytes input(static_cast<size_t>(pass.nChunk));
    CWipedBytes result(static_cast<size_t>(pass.nChunk));
    const uint32_t anZeroChain[2] = {0, 0};
    const int32_t nMode = settings.nType % 3;

    int64_t nLeft = pass.nSize;
    // The leading byte does not count as done, though decrypting counts it in the total.
    int64_t nDone = 0;
    while (nLeft > 0) {
        const int64_t nRead = std::min(nLeft, pass.nChunk);
        ReadSourceBytes(context, pass.nSource, input.Data(), static_cast<size_t>(nRead));
        nLeft -= nRead;
        int64_t nLength = RoundUpToBlock(nRead);
        std::memset(input.Data() + nRead, 0, static_cast<size_t>(nLength - nRead));

        CBlowfish blowfish(key.Size() > 0 ? key.Data() : nullptr, static_cast<uint32_t>(key.Size()), settings.nType,
                           anZeroChain);
        if (bEncrypt) {
            blowfish.Encrypt(input.Data(), result.Data(), static_cast<uint32_t>(nLength), nMode);
        } else {
            blowfish.Decrypt(input.Data(), result.Data(), static_cast<uint32_t>(nLength), nMode);
            if (nLeft == 0)
                nLength -= pass.nPadding;
        }
        SecureWipe(&blowfish, sizeof blowfish);
        output.Write(result.Data(), static_cast<size_t>(nLength));
        nDone += nRead;
        progress.ChunkDone(nDone);
    }
}

// Encrypting writes P XOR M; decrypting reads it back and returns P.
int32_t HandleLeadingByte(CJobContext& context, int nSource, CJobOutput& output, int32_t nPadding)
{
    const unsigned char nMask = LeadingByteMask(context.Settings());
    if (context.Encrypting()) {
        const auto nLeading = static_cast<unsigned char>(nPadding ^ nMask);
        output.Write(&nLeading, 1);
        return nPadding;
    }
    unsigned char nLeading = 0;
    ReadSourceBytes(context, nSource, &nLeading, 1);
    const int32_t nDecoded = nLeading ^ nMask;
    // A count above 7 cannot come from the chosen password and type.
    if (nDecoded > kBlock - 1)
        FailJob(MSG_BAD_PADDING);
    return nDecoded;
}

JobOutcome BlowfishBody(CJobContext& context)
{
    std::optional<CLayerFile> source;
    int64_t nSize = 0;
    // Decrypting measures the source before the job starts: its size less the trailer
    // must be the leading byte plus whole blocks.
    if (context.StrippingTrailer()) {
        source.emplace(context.Layer(), OpenJobSource(context, nSize));
        nSize -= MeasureSourceTrailer(context, source->Get());
        if (nSize % kBlock != 1)
            RefuseJob(MSG_BAD_ENCRYPTED_SIZE);
    }
    context.SaveTitle();
    if (!source)
        source.emplace(context.Layer(), OpenJobSource(context, nSize));

    BlowfishPass pass{source->Get(), nSize, ChunkLength(nSize), PaddingCount(nSize)};
    CJobOutput output(context);
    output.Open();
    CChunkProgress progress(context.Host(), nSize);
    pass.nPadding = HandleLeadingByte(context, pass.nSource, output, pass.nPadding);
    if (!context.Encrypting())
        pass.nSize -= 1;
    CipherChunks(context, pass, output, progress);
    source->Close();
    output.Finish();
    ReportCompletion(context);
    return JobOutcome::Done;
}

} // namespace

JobOutcome RunBlowfishJob(const JobSettings& settings, IJobHost& host, std::atomic<bool>& bBusy)
{
    return RunGuardedJob(settings, host, bBusy, &BlowfishBody);
}
