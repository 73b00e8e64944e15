// Methods 0 and 1: keystream engines that work in place, so encrypting and
// decrypting are one transformation; the direction only decides the trailer.

#include <algorithm>

#include "cipher/block_keystream_cipher.h"
#include "cipher/lfsr_cipher.h"
#include "jobs/file_io.h"
#include "jobs/job_frame.h"
#include "jobs/job_progress.h"
#include "jobs/jobs.h"
#include "jobs/secure_wipe.h"

namespace {

// Part of the format: every chunk starts the keystream afresh.
constexpr int64_t kTransformChunk = 32767;

// The key string and the registers it loaded; the masks are constants.
void WipeEngine(CLfsrCipher& engine)
{
    SecureWipe(engine.m_strKey);
    SecureWipe(&engine.m_nReg1, sizeof engine.m_nReg1);
    SecureWipe(&engine.m_nReg2, sizeof engine.m_nReg2);
    SecureWipe(&engine.m_nReg3, sizeof engine.m_nReg3);
}

// A fresh engine for one chunk of n bytes.
void TransformChunk(const JobSettings& settings, const CWipedBytes& key, unsigned char* pChunk, int32_t nLength,
                    const ProgressState& progress)
{
    if (settings.nMethod == 0) {
        CBlockKeystreamCipher engine(key.Size() > 0 ? key.Data() : nullptr, static_cast<uint32_t>(key.Size()),
                                     settings.nType);
        engine.m_progress = progress;
        engine.Process(pChunk, nLength);
        SecureWipe(&engine, sizeof engine);
    } else {
        CLfsrCipher engine;
        engine.m_progress = progress;
        engine.Process(settings.strPassword.c_str(), pChunk, nLength, settings.nType);
        WipeEngine(engine);
    }
}

void TransformChunks(CJobContext& context, int nSource, CJobOutput& output, int64_t nSize, int64_t nChunk)
{
    const JobSettings& settings = context.Settings();
    CWipedBytes chunk(static_cast<size_t>(nChunk));
    const CWipedBytes key(reinterpret_cast<const unsigned char*>(settings.strPassword.data()),
                          settings.strPassword.size());
    CTitleProgress receiver(context.Host());
    ProgressState progress;
    progress.pReceiver = &receiver;
    progress.nTotal = nSize;
    progress.nStep = ProgressStep(nSize);

    int64_t nLeft = nSize;
    while (nLeft > 0) {
        const auto nLength = static_cast<int32_t>(std::min(nLeft, nChunk));
        ReadSourceBytes(context, nSource, chunk.Data(), static_cast<size_t>(nLength));
        nLeft -= nLength;
        TransformChunk(settings, key, chunk.Data(), nLength, progress);
        output.Write(chunk.Data(), static_cast<size_t>(nLength));
        progress.nDone += nLength;
    }
}

JobOutcome TransformBody(CJobContext& context)
{
    context.SaveTitle();
    int64_t nSize = 0;
    CLayerFile source(context.Layer(), OpenJobSource(context, nSize));
    // From the whole source, trailer included: decrypting cuts where encrypting did.
    const int64_t nChunk = std::min(nSize, kTransformChunk);
    if (context.StrippingTrailer())
        nSize -= MeasureSourceTrailer(context, source.Get());

    CJobOutput output(context);
    output.Open();
    TransformChunks(context, source.Get(), output, nSize, nChunk);
    source.Close();
    output.Finish();
    ReportCompletion(context);
    return JobOutcome::Done;
}

} // namespace

JobOutcome RunTransformJob(const JobSettings& settings, IJobHost& host, std::atomic<bool>& bBusy)
{
    return RunGuardedJob(settings, host, bBusy, &TransformBody);
}
