// Method 2: Blowfish over zero-padded 8-byte blocks, behind one leading byte
// that holds the padding count masked with a value derived from the password.

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

#include "base/secure_wipe.h"
#include "cipher/blowfish/blowfish.h"
#include "cipher/blowfish/blowfish_lanes.h"
#include "cipher/blowfish/blowfish_paths.h"
#include "cipher/rotate.h"
#include "files/file_io.h"
#include "jobs/job_frame.h"
#include "jobs/job_progress.h"
#include "jobs/jobs.h"
#include "pipeline/chunk_pipeline.h"
#include "pipeline/worker_pool.h"
#include "res/message_ids.h"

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
    CWipedBytes material = strPassword.empty() ? CWipedBytes(g_abBlowfishDefaultKey, kDefaultKeyLength)
                                               : CWipedBytes(reinterpret_cast<const unsigned char*>(strPassword.data()),
                                                             strPassword.size());
    const auto nLength = static_cast<int32_t>(material.Size());
    // A rotation by the string's whole bit length changes nothing, so the count is taken
    // modulo it; for types 0 to 14 that is the count itself.
    const int32_t nRotations = std::max(settings.type.nValue, 0) % (8 * nLength);
    for (int32_t k = 0; k < nRotations; ++k)
        RotateBufferLeft(material.Data(), nLength);
    unsigned char nMask = 0;
    for (size_t k = 0; k < material.Size(); ++k)
        nMask ^= material[k];
    const auto nIndex = static_cast<size_t>(static_cast<uint32_t>(settings.type.nValue) % kDefaultKeyLength);
    return static_cast<unsigned char>(nMask ^ g_abBlowfishDefaultKey[nIndex]);
}

struct BlowfishPass {
    int nSource;
    int64_t nSize;  // bytes still to read after the leading byte
    int64_t nChunk;
    int32_t nPadding;  // taken off the last chunk when decrypting
};

// Pads a short last chunk with zero bytes to whole blocks; returns its length then.
int64_t PadChunk(unsigned char* pChunk, size_t nRead)
{
    const int64_t nLength = RoundUpToBlock(static_cast<int64_t>(nRead));
    std::memset(pChunk + nRead, 0, static_cast<size_t>(nLength) - nRead);
    return nLength;
}

// The chunks of a batch as lanes side by side, in place: their chains are
// independent (each starts from the zero block). Lanes share one length, and only
// the last chunk of a job can be shorter than the others, so it goes on its own.
// The type chooses the buffer mode: its index modulo 3 is ECB, CBC or CFB.
BlowfishMode ModeForType(TypeIndex type)
{
    return static_cast<BlowfishMode>(type.nValue % 3);
}

void CipherBatch(const CBlowfish& blowfish, BlowfishPath path, bool bEncrypt, BlowfishMode mode, ChunkBatch& batch)
{
    int64_t anLength[ChunkBatch::kMaxChunks];
    for (int k = 0; k < batch.nCount; ++k)
        anLength[k] = PadChunk(batch.apChunk[k], batch.anRead[k]);
    BlowfishLane lanes[ChunkBatch::kMaxChunks];
    for (int nFirst = 0; nFirst < batch.nCount;) {
        int nLanes = 0;
        for (; nFirst + nLanes < batch.nCount && anLength[nFirst + nLanes] == anLength[nFirst]; ++nLanes)
            lanes[nLanes] = {batch.apChunk[nFirst + nLanes], batch.apChunk[nFirst + nLanes]};
        const auto nLength = static_cast<uint32_t>(anLength[nFirst]);
        if (bEncrypt)
            EncryptLanes(path, blowfish, lanes, nLanes, nLength, mode);
        else
            DecryptLanes(path, blowfish, lanes, nLanes, nLength, mode);
        nFirst += nLanes;
    }
}

// Reads ahead, enciphers on the job's workers and writes in the order of the source;
// reads, writes, messages and progress come as they would chunk by chunk.
void CipherChunks(CJobContext& context, const BlowfishPass& pass, CJobOutput& output, CChunkProgress& progress)
{
    if (pass.nSize <= 0)
        return;
    const JobSettings& settings = context.Settings();
    const bool bEncrypt = context.Encrypting();
    // The key schedule is the same for every chunk: made once (and wiped by its destructor).
    const uint32_t anZeroChain[2] = {0, 0};
    const CBlowfish blowfish(
        settings.strPassword.empty() ? nullptr : reinterpret_cast<const unsigned char*>(settings.strPassword.data()),
        static_cast<uint32_t>(settings.strPassword.size()), settings.type.nValue, anZeroChain);
    const BlowfishMode mode = ModeForType(settings.type);
    const BlowfishPath path = ChosenBlowfishPath();
    // After the key schedule: its workers are joined before the schedule is wiped.
    CChunkPipeline pipeline(SourceReaderOf(context, pass.nSource), pass.nSize, pass.nChunk, JobWorkerCount(),
                            [&](ChunkBatch& batch) { CipherBatch(blowfish, path, bEncrypt, mode, batch); });

    int64_t nLeft = pass.nSize;
    // The leading byte does not count as done, though decrypting counts it in the total.
    int64_t nDone = 0;
    while (const ChunkBatch* pBatch = pipeline.Next()) {
        if (pBatch->transformFailure)
            std::rethrow_exception(pBatch->transformFailure);
        for (int k = 0; k < pBatch->nCount; ++k) {
            const auto nRead = static_cast<int64_t>(pBatch->anRead[k]);
            nLeft -= nRead;
            int64_t nLength = RoundUpToBlock(nRead);
            if (!bEncrypt && nLeft == 0)
                nLength -= pass.nPadding;  // the last chunk
            output.Write(pBatch->apChunk[k], static_cast<size_t>(nLength));
            nDone += nRead;
            progress.ChunkDone(nDone);
            context.ReportBytesDone(nDone);
        }
        if (pBatch->readFailure)
            std::rethrow_exception(pBatch->readFailure);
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
    context.StartProgress();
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
    FinishReadingSource(context, *source);
    output.Finish();
    ReportCompletion(context);
    return JobOutcome::Done;
}

}  // namespace

JobOutcome RunBlowfishJob(const JobSettings& settings, IJobHost& host, IFileLayer& layer, std::atomic<bool>& bBusy)
{
    return RunGuardedJob(settings, host, layer, bBusy, &BlowfishBody);
}
