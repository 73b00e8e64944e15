#include "jobs/job_frame.h"

#include <errno.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "jobs/file_io.h"
#include "jobs/job_checks.h"
#include "jobs/job_messages.h"
#include "jobs/secure_wipe.h"
#include "jobs/source_file.h"
#include "jobs/trailer.h"

namespace {

// Tested and set in one step, so that of two jobs started together only one runs.
class CBusyClaim {
public:
    explicit CBusyClaim(std::atomic<bool>& bBusy) : m_bBusy(bBusy), m_bClaimed(!bBusy.exchange(true)) {}
    ~CBusyClaim()
    {
        if (m_bClaimed)
            m_bBusy.store(false);
    }
    CBusyClaim(const CBusyClaim&) = delete;
    CBusyClaim& operator=(const CBusyClaim&) = delete;

    bool Claimed() const { return m_bClaimed; }

private:
    std::atomic<bool>& m_bBusy;
    bool m_bClaimed;
};

bool RecordsOtherSettings(const TrailerDetails& details, const JobSettings& settings)
{
    return details.strPassword != settings.strPassword || details.nType != settings.nType ||
           details.nMethod != settings.nMethod;
}

// A source that ends before its measured size has no errno of its own.
constexpr int kSourceEndedEarly = ENODATA;

} // namespace

void RefuseJob(int32_t nMessageId)
{
    throw JobStop{JobOutcome::Refused, nMessageId, {}};
}

void FailJob(int32_t nMessageId, const std::string& strArgument)
{
    throw JobStop{JobOutcome::Failed, nMessageId, strArgument};
}

void FailJobWithError(int32_t nMessageId, int nError)
{
    FailJob(nMessageId, SystemReason(nError));
}

void StopJob()
{
    throw JobStop{JobOutcome::Stopped, 0, {}};
}

CJobContext::CJobContext(const JobSettings& settings, IJobHost& host)
    : m_settings(settings), m_host(host), m_layer(ActiveFileLayer())
{
}

CJobContext::~CJobContext()
{
    if (m_bTitleSaved) {
        m_host.SetTitle(m_strSavedTitle);
        m_host.SetProgress(0);
    }
    SecureWipe(m_settings.strPassword);
}

void CJobContext::SaveTitle()
{
    m_strSavedTitle = m_host.GetTitle();
    m_bTitleSaved = true;
}

void CJobContext::StopIfRequested() const
{
    if (const CStopRequest* pStop = m_host.StopRequest(); pStop != nullptr && pStop->Requested())
        StopJob();
}

JobOutcome RunGuardedJob(const JobSettings& settings, IJobHost& host, std::atomic<bool>& bBusy, JobBody body)
{
    CBusyClaim claim(bBusy);
    if (!claim.Claimed())
        return JobOutcome::Busy;
    CJobContext context(settings, host);
    const JobSettings& copy = context.Settings();
    if (const int32_t nRefusal = CheckJobSettings(copy, context.Layer()); nRefusal != 0) {
        host.ShowMessage(nRefusal, MessageIcon::Stop, nRefusal == MSG_SOURCE_MISSING ? copy.strSource : std::string());
        return JobOutcome::Refused;
    }
    try {
        return body(context);
    } catch (const JobStop& stop) {
        if (stop.outcome != JobOutcome::Stopped)
            host.ShowMessage(stop.nMessageId, MessageIcon::Stop, stop.strArgument);
        return stop.outcome;
    } catch (const std::exception&) {
        // Whatever broke off the job (memory exhausted, say): the output is gone by now.
        host.ShowMessage(MSG_DEST_UNCREATABLE, MessageIcon::Stop, {});
        return JobOutcome::Failed;
    }
}

int OpenJobSource(CJobContext& context, int64_t& nSize)
{
    const int nSource = OpenRegularSource(context.Layer(), context.Settings().strSource, nSize);
    if (nSource < 0)
        FailJob(MSG_SOURCE_UNREADABLE);
    return nSource;
}

int64_t MeasureSourceTrailer(CJobContext& context, int nSource)
{
    TrailerDetails details;
    int nReadError = 0;
    if (!ReadTrailerDetails(nSource, details, &nReadError)) {
        if (nReadError != 0)
            FailJobWithError(MSG_READ_FAILED, nReadError);
        return 0;
    }
    if (!context.Settings().bForce && RecordsOtherSettings(details, context.Settings()))
        RefuseJob(MSG_TRAILER_MISMATCH);
    return details.nTrailerLength;
}

void ReadSourceBytes(CJobContext& context, int nSource, unsigned char* pBuffer, size_t nLength)
{
    const int64_t nRead = ReadFully(context.Layer(), nSource, pBuffer, nLength);
    if (nRead < 0)
        FailJobWithError(MSG_READ_FAILED, errno);
    if (static_cast<size_t>(nRead) != nLength)
        FailJobWithError(MSG_READ_FAILED, kSourceEndedEarly);
}

CJobOutput::CJobOutput(CJobContext& context) : m_context(context), m_file(context.Layer())
{
}

void CJobOutput::Open()
{
    if (m_file.Open(m_context.Settings().strDest) != 0)
        FailJob(MSG_DEST_UNCREATABLE);
}

void CJobOutput::Write(const unsigned char* pData, size_t nLength)
{
    // Every byte of the output passes here, the trailer's too: the one place where a
    // stop request keeps anything more from being written.
    m_context.StopIfRequested();
    if (nLength == 0)
        return;
    if (m_nWritten < static_cast<int64_t>(sizeof m_abHead)) {
        const size_t nHead = std::min(nLength, sizeof m_abHead - static_cast<size_t>(m_nWritten));
        std::memcpy(m_abHead + m_nWritten, pData, nHead);
    }
    if (const int nError = m_file.Write(pData, nLength); nError != 0)
        FailJobWithError(MSG_WRITE_FAILED, nError);
    m_nWritten += static_cast<int64_t>(nLength);
}

void CJobOutput::Finish()
{
    if (m_context.Encrypting()) {
        // Built from the bytes as written rather than read back, so that a FIFO or
        // a device gets the same trailer as a file.
        const std::vector<unsigned char> trailer =
            BuildTrailer(m_abHead, m_nWritten, m_context.Settings(), m_context.Random());
        Write(trailer.data(), trailer.size());
    }
    m_context.StopIfRequested();
    if (const int nError = m_file.Commit(); nError != 0)
        FailJobWithError(MSG_WRITE_FAILED, nError);
}

void ReportCompletion(CJobContext& context)
{
    if (context.Settings().bRunAfter)
        context.Host().OpenWithDefaultProgram(context.Settings().strDest);
    else
        context.Host().ShowMessage(MSG_JOB_DONE, MessageIcon::Exclamation, {});
}
