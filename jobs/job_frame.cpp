#include "jobs/job_frame.h"

#include <errno.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>

#include "base/secure_wipe.h"
#include "files/destination_group.h"
#include "files/file_io.h"
#include "files/source_file.h"
#include "format/password_encoding.h"
#include "format/recorded_password.h"
#include "format/recorded_settings.h"
#include "format/trailer.h"
#include "jobs/job_checks.h"
#include "res/message_ids.h"

namespace {

// The errno behind an exception that broke off a job, 0 when there is none to tell.
int ReasonOfException(const std::exception& exception)
{
    if (dynamic_cast<const std::bad_alloc*>(&exception) != nullptr)
        return ENOMEM;
    if (const auto* pSystem = dynamic_cast<const std::system_error*>(&exception)) {
        const std::error_category& category = pSystem->code().category();
        if (category == std::generic_category() || category == std::system_category())
            return pSystem->code().value();
    }
    return 0;
}

// Refused unless forced, or unless the host's user chooses to go on.
void RequireForcing(CJobContext& context, int32_t nMessageId)
{
    if (context.Settings().bForce)
        return;
    switch (context.Host().AskToDecryptAnyway(context.ErrorFor(nMessageId, 0))) {
    case ForceAnswer::DecryptAnyway: return;
    case ForceAnswer::Declined: throw JobStop{JobOutcome::Refused, 0, 0};
    case ForceAnswer::NotAsked: break;
    }
    RefuseJob(nMessageId);
}

// The trailer records the chosen type and method, so only the password can
// differ: decrypting anyway could give nothing but wrong bytes, so no host is
// asked, and only forcing goes on. The refusal is the general one, with the
// exact message for a front end that says it.
void RefuseWrongPasswordUnlessForced(CJobContext& context)
{
    if (context.Settings().bForce)
        return;
    JobError refusal = context.ErrorFor(MSG_TRAILER_MISMATCH, 0);
    refusal.nExactMessageId = MSG_WRONG_PASSWORD;
    context.Host().ShowError(refusal);
    throw JobStop{JobOutcome::Refused, 0, 0};
}

bool RecordsChosenTypeAndMethod(const TrailerDetails& details, const JobSettings& settings)
{
    return details.type == settings.type && details.method == settings.method;
}

// A file made on the old platform records the password in the code page it was
// typed in there: with those bytes the file decrypts.
void FollowRecordedPassword(CJobContext& context, const std::string& strRecorded)
{
    if (context.Settings().strPassword == strRecorded)
        return;
    const RecordedPasswordMatch match = MatchRecordedPassword(context.TypedPassword(), strRecorded);
    if (!match.bMatches)
        return;
    context.KeyWithRecordedPassword(strRecorded);
    if (match.nCodePage != 0)
        context.Host().NotePasswordCodePage(match.nCodePage);
}

// Checked before asking whether to go on, so that a yes is not followed by a refusal.
void RequireRecordablePassword(const CJobContext& context)
{
    if (context.Settings().strPassword.size() > kMaxTrailerPassword)
        RefuseJob(MSG_PASSWORD_TOO_LONG);
}

bool SameContent(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

void RefuseJob(int32_t nMessageId)
{
    throw JobStop{JobOutcome::Refused, nMessageId, 0};
}

void FailJob(int32_t nMessageId)
{
    throw JobStop{JobOutcome::Failed, nMessageId, 0};
}

void FailJobWithError(int32_t nMessageId, int nError)
{
    throw JobStop{JobOutcome::Failed, nMessageId, nError};
}

void StopJob()
{
    throw JobStop{JobOutcome::Stopped, 0, 0};
}

CJobContext::CJobContext(const JobSettings& settings, IJobHost& host, IFileLayer& layer)
    : m_settings(settings), m_host(host), m_layer(layer)
{
}

CJobContext::~CJobContext()
{
    if (m_bProgressStarted)
        m_host.ProgressEnded();
    SecureWipe(m_settings.strPassword);
    SecureWipe(m_strTypedPassword);
}

int32_t CJobContext::PreparePassword()
{
    m_strTypedPassword = m_settings.strPassword;
    const std::string& strEncoding = m_settings.strPasswordEncoding;
    if (!strEncoding.empty() && !EncodePassword(m_strTypedPassword, strEncoding, m_settings.strPassword))
        return MSG_PASSWORD_UNENCODABLE;
    size_t nLength = m_settings.strPassword.size();
    if (StrippingTrailer() && nLength > kMaxTrailerPassword)
        nLength = ShortestPasswordEncoding(m_strTypedPassword);
    return nLength > kMaxTrailerPassword ? MSG_PASSWORD_TOO_LONG : 0;
}

void CJobContext::KeyWithRecordedPassword(const std::string& strRecorded)
{
    SecureWipe(m_settings.strPassword);
    m_settings.strPassword.assign(strRecorded);
}

void CJobContext::StartProgress()
{
    m_host.ProgressStarted();
    m_bProgressStarted = true;
}

void CJobContext::ReportBytesDone(int64_t nDone)
{
    m_host.SetProgressBytes(nDone, m_nSourceSize);
}

void CJobContext::StopIfRequested() const
{
    if (const CStopRequest* pStop = m_host.StopRequest(); pStop != nullptr && pStop->Requested())
        StopJob();
}

JobError CJobContext::ErrorFor(int32_t nMessageId, int nError) const
{
    JobError error;
    error.nMessageId = nMessageId;
    error.nError = nError;
    switch (FileOfMessage(nMessageId)) {
    case JobFile::Source: error.strPath = m_settings.strSource; break;
    case JobFile::Destination: error.strPath = m_settings.strDest; break;
    case JobFile::None: break;
    }
    return error;
}

void CJobContext::RememberSource(const struct stat& status, int64_t nSize)
{
    m_sourceStatus = status;
    m_nSourceSize = nSize;
}

mode_t CJobContext::NewDestinationMode() const
{
    // A pipe's or a terminal's bits say nothing about the data that comes through it.
    if (!S_ISREG(m_sourceStatus.st_mode))
        return 0666;
    return m_sourceStatus.st_mode & 0666;
}

JobOutcome RunGuardedJob(const JobSettings& settings, IJobHost& host, IFileLayer& layer, std::atomic<bool>& bBusy,
                         JobBody body)
{
    CBusyClaim claim(bBusy);
    if (!claim.Claimed())
        return JobOutcome::Busy;
    CJobContext context(settings, host, layer);
    if (const JobError refusal = CheckJobSettings(context.Settings(), context.Layer()); refusal.nMessageId != 0) {
        host.ShowError(refusal);
        return JobOutcome::Refused;
    }
    if (const int32_t nRefusal = context.PreparePassword(); nRefusal != 0) {
        host.ShowError(context.ErrorFor(nRefusal, 0));
        return JobOutcome::Refused;
    }
    try {
        return body(context);
    } catch (const JobStop& stop) {
        if (stop.outcome != JobOutcome::Stopped && stop.nMessageId != 0)
            host.ShowError(context.ErrorFor(stop.nMessageId, stop.nError));
        return stop.outcome;
    } catch (const std::exception& exception) {
        // Whatever broke off the job (memory exhausted, say): the output is gone by now.
        host.ShowError(context.ErrorFor(MSG_JOB_BROKE_OFF, ReasonOfException(exception)));
        return JobOutcome::Failed;
    }
}

int OpenJobSource(CJobContext& context, int64_t& nSize)
{
    struct stat status {};
    const int nSource = OpenJobSourceFile(context.Layer(), context.Settings().nSourceFolder,
                                          context.Settings().strSource, nSize, status);
    if (nSource < 0)
        FailJobWithError(MSG_SOURCE_UNREADABLE, errno);
    context.RememberSource(status, nSize);
    // Decrypting needs the end (the trailer) before it starts, method 2 the length
    // (its leading byte); encrypting with methods 0 and 1 needs neither.
    if (nSize < 0 && (!context.Encrypting() || !IsKeystreamMethod(context.Settings().method))) {
        context.Layer().Close(nSource);
        RefuseJob(MSG_STREAM_SOURCE);
    }
    return nSource;
}

int64_t MeasureSourceTrailer(CJobContext& context, int nSource)
{
    TrailerDetails details;
    int nReadError = 0;
    if (!ReadTrailerDetails(context.Layer(), nSource, details, &nReadError)) {
        if (nReadError != 0)
            FailJobWithError(MSG_READ_FAILED, nReadError);
        RequireRecordablePassword(context);
        // Every output of this format that holds anything ends with a trailer; an
        // empty one is what an empty file encrypts to with methods 0 and 1.
        if (context.SourceSize() > 0)
            RequireForcing(context, MSG_NO_TRAILER);
        return 0;
    }
    FollowRecordedPassword(context, details.strPassword);
    RequireRecordablePassword(context);
    const KeySettings settings = KeySettingsOf(context.Settings());
    if (RecordsPasswordWithUnusableSettings(details, settings))
        RequireForcing(context, MSG_TRAILER_TYPE_UNCHOOSABLE);
    else if (!RecordsOtherSettings(details, settings))
        return details.nTrailerLength;
    else if (RecordsChosenTypeAndMethod(details, context.Settings()))
        RefuseWrongPasswordUnlessForced(context);
    else
        RequireForcing(context, MSG_TRAILER_MISMATCH);
    return details.nTrailerLength;
}

SourceReader SourceReaderOf(CJobContext& context, int nSource)
{
    return [&context, nSource](unsigned char* pBuffer, size_t nLength) {
        ReadSourceBytes(context, nSource, pBuffer, nLength);
    };
}

void ReadSourceBytes(CJobContext& context, int nSource, unsigned char* pBuffer, size_t nLength)
{
    const int64_t nRead = ReadFully(context.Layer(), nSource, pBuffer, nLength);
    if (nRead < 0)
        FailJobWithError(MSG_READ_FAILED, errno);
    if (static_cast<size_t>(nRead) == nLength)
        return;
    // Ended early: shorter now than when it was measured, or never as long as it said.
    struct stat now {};
    const bool bShrank = context.Layer().FileStatus(nSource, &now) == 0 && now.st_size < context.SourceStatus().st_size;
    FailJob(bShrank ? MSG_SOURCE_SHRANK : MSG_SOURCE_SIZE_UNTRUE);
}

size_t ReadStreamBytes(CJobContext& context, int nSource, unsigned char* pBuffer, size_t nLength)
{
    const int64_t nRead = ReadFully(context.Layer(), nSource, pBuffer, nLength);
    if (nRead < 0)
        FailJobWithError(MSG_READ_FAILED, errno);
    return static_cast<size_t>(nRead);
}

void FinishReadingSource(CJobContext& context, CLayerFile& source)
{
    if (context.SourceSize() >= 0) {
        struct stat now {};
        if (context.Layer().FileStatus(source.Get(), &now) != 0)
            FailJobWithError(MSG_READ_FAILED, errno);
        if (!SameContent(now, context.SourceStatus()))
            FailJob(MSG_SOURCE_CHANGED);
    }
    source.Close();
}

CJobOutput::CJobOutput(CJobContext& context)
    : m_context(context), m_file(std::make_unique<CDestinationFile>(context.Layer()))
{
}

void CJobOutput::Open()
{
    const std::string& strDest = m_context.Settings().strDest;
    m_file->SetKeepExisting(m_context.Settings().bKeepExisting);
    if (m_context.Settings().nDestFolder >= 0)
        m_file->SetFolder(m_context.Settings().nDestFolder);
    int nError = m_file->Open(strDest, m_context.NewDestinationMode());
    if (nError != 0 && m_file->PlantedStream())
        RefuseJob(MSG_DEST_PLANTED_STREAM);
    if (nError != 0 && m_file->FifoWithoutReader()) {
        if (!m_context.Host().AnnounceWaitForReader(strDest))
            FailJob(MSG_FIFO_WITHOUT_READER);
        nError = m_file->WaitForReader();
    }
    if (nError != 0 && m_file->FoundExisting())
        RefuseJob(MSG_DEST_EXISTS);
    if (nError != 0)
        FailJobWithError(MSG_DEST_UNCREATABLE, nError);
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
    if (const int nError = m_file->Write(pData, nLength); nError != 0)
        FailJobWithError(MSG_WRITE_FAILED, nError);
    m_nWritten += static_cast<int64_t>(nLength);
}

void CJobOutput::Finish()
{
    if (m_context.Encrypting()) {
        // Built from the bytes as written rather than read back, so that a FIFO or
        // a device gets the same trailer as a file.
        const std::vector<unsigned char> trailer =
            BuildTrailer(m_abHead, m_nWritten, KeySettingsOf(m_context.Settings()), m_context.Random());
        Write(trailer.data(), trailer.size());
    }
    m_context.StopIfRequested();
    if (CDestinationGroup* pGroup = m_context.Settings().pOutputGroup; pGroup != nullptr && m_file->JoinsGroups()) {
        if (const int nError = m_file->WriteOutStage(); nError != 0)
            FailJobWithError(MSG_WRITE_FAILED, nError);
        pGroup->Add(std::move(m_file), m_nWritten);
        return;
    }
    if (const int nError = m_file->Commit(); nError != 0) {
        if (m_file->FoundExisting())
            FailJob(MSG_DEST_EXISTS);
        FailJobWithError(MSG_WRITE_FAILED, nError);
    }
}

void ReportCompletion(CJobContext& context)
{
    // A batch's file is reported done by the batch, once its output is on disk.
    if (context.Settings().pOutputGroup != nullptr)
        return;
    if (context.Settings().bRunAfter)
        context.Host().OpenWithDefaultProgram(context.Settings().strDest);
    else
        context.Host().ShowMessage(MSG_JOB_DONE, MessageIcon::Exclamation, {});
}
