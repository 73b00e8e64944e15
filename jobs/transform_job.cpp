// Methods 0 and 1: keystream engines that work in place, so encrypting and
// decrypting are one transformation; the direction only decides the trailer.

#include <algorithm>

#include "base/secure_wipe.h"
#include "cipher/chunk_keystream.h"
#include "files/file_io.h"
#include "jobs/job_frame.h"
#include "jobs/job_progress.h"
#include "jobs/jobs.h"
#include "pipeline/read_ahead.h"

namespace {

// Part of the format: every chunk starts the keystream afresh.
constexpr int64_t kTransformChunk = 32767;

void TransformChunks(CJobContext& context, int nSource, CJobOutput& output, int64_t nSize, int64_t nChunk)
{
    const JobSettings& settings = context.Settings();
    // A fresh engine per chunk would start the same keystream every time: it is made
    // once for the job, and each chunk reports the progress its engine would have.
    CChunkKeystream keystream(MethodNumber(settings.method), settings.strPassword, settings.type.nValue,
                              static_cast<int32_t>(nChunk));
    CHostProgress receiver(context.Host());
    ProgressState progress;
    progress.pReceiver = &receiver;
    progress.nTotal = nSize;
    progress.nStep = ProgressStep(nSize);

    if (nSize <= 0)
        return;
    CReadAhead source(SourceReaderOf(context, nSource), nSize, nChunk);
    for (int64_t nLeft = nSize; nLeft > 0;) {
        size_t nBytes = 0;
        unsigned char* pChunk = source.Next(nBytes);
        const auto nLength = static_cast<int32_t>(nBytes);
        nLeft -= nLength;
        ProgressState chunkProgress = progress;  // a new engine's: nothing shown yet
        ReportChunkProgress(chunkProgress, nLength);
        keystream.Apply(pChunk, nLength);
        output.Write(pChunk, nBytes);
        progress.nDone += nLength;
        context.ReportBytesDone(progress.nDone);
    }
}

// A source of unknown length (a pipe, a terminal), read until it ends. The chunk
// length is that of the first chunk, a whole one or the whole source when it ends
// sooner: what a file of the same bytes gets. No percentage without a total.
void TransformStream(CJobContext& context, int nSource, CJobOutput& output)
{
    const JobSettings& settings = context.Settings();
    CWipedBytes chunk(kTransformChunk);
    size_t nLength = ReadStreamBytes(context, nSource, chunk.Data(), chunk.Size());
    if (nLength == 0)
        return;
    CChunkKeystream keystream(MethodNumber(settings.method), settings.strPassword, settings.type.nValue,
                              static_cast<int32_t>(nLength));
    int64_t nDone = 0;
    for (;;) {
        keystream.Apply(chunk.Data(), static_cast<int32_t>(nLength));
        output.Write(chunk.Data(), nLength);
        nDone += static_cast<int64_t>(nLength);
        context.ReportBytesDone(nDone);
        if (nLength < chunk.Size())
            return;
        nLength = ReadStreamBytes(context, nSource, chunk.Data(), chunk.Size());
    }
}

JobOutcome TransformBody(CJobContext& context)
{
    context.StartProgress();
    int64_t nSize = 0;
    CLayerFile source(context.Layer(), OpenJobSource(context, nSize));
    // From the whole source, trailer included: decrypting cuts where encrypting did.
    const int64_t nChunk = std::min(nSize, kTransformChunk);
    if (context.StrippingTrailer())
        nSize -= MeasureSourceTrailer(context, source.Get());

    CJobOutput output(context);
    output.Open();
    if (nSize < 0)
        TransformStream(context, source.Get(), output);
    else
        TransformChunks(context, source.Get(), output, nSize, nChunk);
    FinishReadingSource(context, source);
    output.Finish();
    ReportCompletion(context);
    return JobOutcome::Done;
}

}  // namespace

JobOutcome RunTransformJob(const JobSettings& settings, IJobHost& host, IFileLayer& layer, std::atomic<bool>& bBusy)
{
    return RunGuardedJob(settings, host, layer, bBusy, &TransformBody);
}
