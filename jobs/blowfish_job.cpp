// Method 2: Blowfish over zero-padded 8-byte blocks, behind one leading byte
// that holds the padding count masked with a value derived from the password.

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

#include "cipher/blowfish/blowfish.h"
#include "cipher/blowfish/blowfish_lanes.h"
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

// Chunks read ahead and enciphered together: their chains are independent (each
// starts from the zero block), so their rounds can interleave.
constexpr int kBatchChunks = 4;

// Up to kBatchChunks chunks: read one by one, enciphered together, written one by one.
class CChunkBatch {
public:
    explicit CChunkBatch(int64_t nChunk)
        : m_nChunk(static_cast<size_t>(nChunk)), m_input(m_nChunk * kBatchChunks), m_result(m_nChunk * kBatchChunks)
    {
    }

    // Reads chunks until the batch is full or the source is done. A read that fails
    // is held back, so that the chunks before it are written and reported first, as
    // they would have been one chunk at a time.
    std::exception_ptr Read(CJobContext& context, const BlowfishPass& pass, int64_t& nLeft)
    {
        m_nCount = 0;
        while (m_nCount < kBatchChunks && nLeft > 0) {
            const int64_t nRead = std::min(nLeft, pass.nChunk);
            unsigned char* pChunk = Input(m_nCount);
            try {
                ReadSourceBytes(context, pass.nSource, pChunk, static_cast<size_t>(nRead));
            } catch (...) {
                return std::current_exception();
            }
            nLeft -= nRead;
            const int64_t nLength = RoundUpToBlock(nRead);
            std::memset(pChunk + nRead, 0, static_cast<size_t>(nLength - nRead));
            m_anRead[m_nCount] = nRead;
            m_anLength[m_nCount] = nLength;
            ++m_nCount;
        }
        return nullptr;
    }

    // Chunks of one length go through the cipher as lanes side by side (only the last
    // chunk of a job can be shorter).
    void Cipher(const CBlowfish& blowfish, bool bEncrypt, int32_t nMode)
    {
        BlowfishLane lanes[kBatchChunks];
        for (int nFirst = 0; nFirst < m_nCount;) {
            int nLanes = 0;
            while (nFirst + nLanes < m_nCount && m_anLength[nFirst + nLanes] == m_anLength[nFirst]) {
                lanes[nLanes] = {Input(nFirst + nLanes), Result(nFirst + nLanes)};
                ++nLanes;
            }
            const auto nLength = static_cast<uint32_t>(m_anLength[nFirst]);
            if (bEncrypt)
                EncryptLanes(blowfish, lanes, nLanes, nLength, nMode);
            else
                DecryptLanes(blowfish, lanes, nLanes, nLength, nMode);
            nFirst += nLanes;
        }
    }

    int Count() const { return m_nCount; }
    int64_t BytesRead(int k) const { return m_anRead[k]; }
    int64_t Length(int k) const { return m_anLength[k]; }
    unsigned char* Input(int k) { return m_input.Data() + m_nChunk * static_cast<size_t>(k); }
    unsigned char* Result(int k) { return m_result.Data() + m_nChunk * static_cast<size_t>(k); }

private:
    size_t m_nChunk;
    CWipedBytes m_input;
    CWipedBytes m_result;
    int m_nCount = 0;
    int64_t m_anRead[kBatchChunks] = {};
    int64_t m_anLength[kBatchChunks] = {};
};

void CipherChunks(CJobContext& context, const BlowfishPass& pass, CJobOutput& output, CChunkProgress& progress)
{
    const JobSettings& settings = context.Settings();
    const bool bEncrypt = context.Encrypting();
    // The key schedule is the same for every chunk: made once (and wiped by its destructor).
    const uint32_t anZeroChain[2] = {0, 0};
    const CBlowfish blowfish(settings.strPassword.empty()
                                 ? nullptr
                                 : reinterpret_cast<const unsigned char*>(settings.strPassword.data()),
                             static_cast<uint32_t>(settings.strPassword.size()), settings.nType, anZeroChain);
    const int32_t nMode = settings.nType % 3;
    CChunkBatch batch(pass.nChunk);

    int64_t nLeft = pass.nSize;
    // The leading byte does not count as done, though decrypting counts it in the total.
    int64_t nDone = 0;
    while (nLeft > 0) {
        const std::exception_ptr readFailure = batch.Read(context, pass, nLeft);
        batch.Cipher(blowfish, bEncrypt, nMode);
        for (int k = 0; k < batch.Count(); ++k) {
            int64_t nLength = batch.Length(k);
            const bool bLastChunk = nLeft == 0 && !readFailure && k == batch.Count() - 1;
            if (!bEncrypt && bLastChunk)
                nLength -= pass.nPadding;
            output.Write(batch.Result(k), static_cast<size_t>(nLength));
            nDone += batch.BytesRead(k);
            progress.ChunkDone(nDone);
        }
        if (readFailure)
            std::rethrow_exception(readFailure);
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
    FinishReadingSource(context, *source);
    output.Finish();
    ReportCompletion(context);
    return JobOutcome::Done;
}

} // namespace

JobOutcome RunBlowfishJob(const JobSettings& settings, IJobHost& host, std::atomic<bool>& bBusy)
{
    return RunGuardedJob(settings, host, bBusy, &BlowfishBody);
}
