#include "jobs/batch_job.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <set>
#include <utility>

#include "base/secure_wipe.h"
#include "files/destination_folder.h"
#include "files/file_io.h"
#include "format/output_names.h"
#include "jobs/job_frame.h"
#include "jobs/jobs.h"
#include "res/message_ids.h"

namespace {

using FileIdentity = std::pair<dev_t, ino_t>;

// A file's job talks to the batch's host; the batch keeps what it last said
// went wrong, to tell the file's outcome.
class CBatchFileHost final : public IJobHost {
public:
    explicit CBatchFileHost(IBatchHost& host) : m_host(host) {}

    void ShowMessage(int nId, MessageIcon icon, const std::string& strArgument) override
    {
        m_host.ShowMessage(nId, icon, strArgument);
    }
    void ShowError(const JobError& error) override
    {
        m_lastError = error;
        m_host.ShowError(error);
    }
    ForceAnswer AskToDecryptAnyway(const JobError& refusal) override { return m_host.AskToDecryptAnyway(refusal); }
    bool AnnounceWaitForReader(const std::string& strPath) override { return m_host.AnnounceWaitForReader(strPath); }
    void NotePasswordCodePage(int nCodePage) override { m_host.NotePasswordCodePage(nCodePage); }
    void ProgressStarted() override { m_host.ProgressStarted(); }
    void SetProgress(int nPercent) override { m_host.SetProgress(nPercent); }
    void ProgressEnded() override { m_host.ProgressEnded(); }
    void OpenWithDefaultProgram(const std::string& strPath) override { m_host.OpenWithDefaultProgram(strPath); }
    const CStopRequest* StopRequest() const override { return m_host.StopRequest(); }

    const JobError& LastError() const { return m_lastError; }

private:
    IBatchHost& m_host;
    JobError m_lastError;
};

bool StopRequested(const IJobHost& host)
{
    const CStopRequest* pStop = host.StopRequest();
    return pStop != nullptr && pStop->Requested();
}

class CBatch {
public:
    CBatch(const BatchSettings& settings, int nFolder, IBatchHost& host, IFileLayer& layer)
        : m_settings(settings), m_nFolder(nFolder), m_host(host), m_layer(layer), m_sources(SourceIdentities())
    {
    }

    JobOutcome RunAll()
    {
        for (const std::string& strSource : m_settings.sources) {
            m_bStopped = m_bStopped || StopRequested(m_host);
            if (m_bStopped)
                break;
            const BatchFileResult result = RunOne(strSource);
            m_host.FileEnded(result);
            if (result.outcome == BatchFileOutcome::Done)
                ++m_summary.nDone;
            else
                ++m_summary.nFailed;
        }
        m_host.BatchEnded(m_summary);
        if (m_bStopped)
            return JobOutcome::Stopped;
        return m_summary.nFailed == 0 ? JobOutcome::Done : JobOutcome::Failed;
    }

private:
    // The files the sources are now; one that cannot be looked at has no job to
    // protect, and that job will say why.
    std::set<FileIdentity> SourceIdentities() const
    {
        std::set<FileIdentity> identities;
        for (const std::string& strSource : m_settings.sources) {
            struct stat status {};
            if (m_layer.StatusAt(AT_FDCWD, strSource.c_str(), &status, 0) == 0)
                identities.insert({status.st_dev, status.st_ino});
        }
        return identities;
    }

    bool IsASource(const std::string& strName) const
    {
        struct stat status {};
        return m_layer.StatusAt(m_nFolder, strName.c_str(), &status, 0) == 0 &&
               m_sources.count({status.st_dev, status.st_ino}) != 0;
    }

    // A refusal of the batch's own, shown as the jobs' refusals are.
    BatchFileResult Skip(BatchFileResult result, const JobError& error)
    {
        m_host.ShowError(error);
        result.outcome = BatchFileOutcome::Skipped;
        result.error = error;
        return result;
    }

    BatchFileResult RunOne(const std::string& strSource)
    {
        const bool bEncrypting = m_settings.job.direction == Direction::Encrypt;
        BatchFileResult result;
        result.strSource = strSource;
        result.strDest = BatchDestination(m_settings.strFolder, strSource, bEncrypting);
        m_host.FileStarted(result.strSource, result.strDest);
        // Two sources of one name in different folders: the first one's output
        // is never replaced by the second's.
        if (!m_destinations.insert(result.strDest).second)
            return Skip(result, JobError{MSG_DEST_TAKEN_IN_CALL, strSource, 0});
        // The source is never changed, whichever job of the batch it belongs to.
        if (IsASource(BatchDestinationName(strSource, bEncrypting)))
            return Skip(result, JobError{MSG_DEST_IS_A_SOURCE, result.strDest, 0});

        JobSettings settings = m_settings.job;
        settings.strSource = strSource;
        settings.strDest = result.strDest;
        settings.nDestFolder = m_nFolder;
        settings.bKeepExisting = !m_settings.bReplaceExisting;
        TakeRecordedSettings(m_layer, settings, m_settings.bTypeGiven, m_settings.bMethodGiven);
        CBatchFileHost fileHost(m_host);
        // The batch holds the caller's busy flag; each of its jobs one of its own.
        std::atomic<bool> bJobBusy{false};
        const JobOutcome outcome = RunJob(settings, fileHost, m_layer, bJobBusy);
        SecureWipe(settings.strPassword);
        result.outcome = outcome == JobOutcome::Done ? BatchFileOutcome::Done : BatchFileOutcome::Failed;
        result.error = fileHost.LastError();
        if (outcome != JobOutcome::Done && result.error.nMessageId == MSG_DEST_EXISTS)
            m_summary.bKeptExisting = true;
        m_bStopped = outcome == JobOutcome::Stopped;
        return result;
    }

    const BatchSettings& m_settings;
    const int m_nFolder;
    IBatchHost& m_host;
    IFileLayer& m_layer;
    const std::set<FileIdentity> m_sources;
    std::set<std::string> m_destinations;
    BatchSummary m_summary;
    bool m_bStopped = false;
};

}  // namespace

JobError OpenBatchFolder(IFileLayer& layer, const std::string& strFolder, int& nFolder)
{
    nFolder = OpenDestinationFolder(layer, AT_FDCWD, strFolder);
    return nFolder >= 0 ? JobError{} : JobError{MSG_DEST_FOLDER_UNUSABLE, strFolder, errno};
}

JobOutcome RunBatchJob(const BatchSettings& settings, IBatchHost& host, IFileLayer& layer, std::atomic<bool>& bBusy)
{
    CBusyClaim claim(bBusy);
    if (!claim.Claimed())
        return JobOutcome::Busy;
    int nFolder = settings.nFolder;
    if (nFolder < 0) {
        if (const JobError problem = OpenBatchFolder(layer, settings.strFolder, nFolder); problem.nMessageId != 0) {
            host.ShowError(problem);
            return JobOutcome::Refused;
        }
    }
    // Closed at the end only when opened here: a lent folder is its caller's.
    const CLayerFile ownFolder(layer, settings.nFolder < 0 ? nFolder : -1);
    return CBatch(settings, nFolder, host, layer).RunAll();
}
