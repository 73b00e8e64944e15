#include "jobs/batch_job.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "base/secure_wipe.h"
#include "files/destination_folder.h"
#include "files/destination_group.h"
#include "files/destination_path.h"
#include "files/file_io.h"
#include "format/trailer_lookup.h"
#include "jobs/batch_folders.h"
#include "jobs/batch_limits.h"
#include "jobs/batch_plan.h"
#include "jobs/job_frame.h"
#include "jobs/jobs.h"
#include "res/message_ids.h"

namespace {

// A group holds back the reports of its files until it is on disk: past this
// many bytes it is put in place, so that large files are reported as they go.
constexpr int64_t kMaxGroupBytes = int64_t{64} << 20;

// The batch's progress over all its files, told to its host.
class CBatchProgressCount {
public:
    CBatchProgressCount(IBatchHost& host, int nFiles, int64_t nBytes) : m_host(host)
    {
        m_progress.nFiles = nFiles;
        m_progress.nBytesTotal = nBytes;
    }

    void FileStarting(int64_t nSize)
    {
        m_nFileSize = nSize;
        ++m_progress.nFile;
        m_progress.nBytesDone = m_nBytesBefore;
        m_host.BatchProgressChanged(m_progress);
    }
    void FileBytes(int64_t nDone)
    {
        m_progress.nBytesDone = m_nBytesBefore + std::clamp<int64_t>(nDone, 0, m_nFileSize);
        m_host.BatchProgressChanged(m_progress);
    }
    void FileFinished() { m_nBytesBefore += m_nFileSize; }
    // Files of a folder that could not be made: they will not start.
    void Drop(int64_t nSize)
    {
        m_progress.nFiles -= 1;
        m_progress.nBytesTotal -= nSize;
    }

private:
    IBatchHost& m_host;
    BatchProgress m_progress;
    int64_t m_nBytesBefore = 0;
    int64_t m_nFileSize = 0;
};

// A file's job talks to the batch's host; the batch keeps what it last said
// went wrong, to tell the file's outcome.
class CBatchFileHost final : public IJobHost {
public:
    CBatchFileHost(IBatchHost& host, CBatchProgressCount& progress) : m_host(host), m_progress(progress) {}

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
    // Told of the whole batch instead (BatchProgressChanged).
    void SetProgressBytes(int64_t nDone, int64_t) override { m_progress.FileBytes(nDone); }
    void ProgressEnded() override { m_host.ProgressEnded(); }
    void OpenWithDefaultProgram(const std::string& strPath) override { m_host.OpenWithDefaultProgram(strPath); }
    const CStopRequest* StopRequest() const override { return m_host.StopRequest(); }

    const JobError& LastError() const { return m_lastError; }

private:
    IBatchHost& m_host;
    CBatchProgressCount& m_progress;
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
        : m_settings(settings), m_host(host), m_layer(layer), m_limits(BatchLimitsNow(settings.nMaxGroupOutputs)),
          m_plan(layer, settings, nFolder, m_limits.nOpenFolders), m_folders(layer, nFolder, m_limits.nOpenFolders),
          m_group(layer), m_progress(host, m_plan.Files(), m_plan.Bytes())
    {
    }

    JobOutcome RunAll()
    {
        for (const BatchItem& item : m_plan.Items()) {
            m_bStopped = m_bStopped || StopRequested(m_host);
            if (m_bStopped)
                break;
            Run(item);
        }
        if (m_bStopped)
            m_group.Clear();  // nothing of it was reported: nothing of it stays
        else
            CommitGroup();
        m_host.BatchEnded(m_summary);
        if (m_bStopped)
            return JobOutcome::Stopped;
        return m_summary.nFailed == 0 ? JobOutcome::Done : JobOutcome::Failed;
    }

private:
    bool Enters(int nFolder) const { return nFolder < 0 || !m_lost.count(nFolder); }

    void Run(const BatchItem& item)
    {
        // What a folder that could not be made held is left alone: its failure was told.
        const int nFolder =
            item.kind == BatchItem::Kind::Folder ? m_plan.SourceFolders().Parent(item.nFolder) : item.nFolder;
        if (!Enters(nFolder) || (item.kind == BatchItem::Kind::FolderEnd && !Enters(item.nFolder))) {
            if (item.kind == BatchItem::Kind::Folder)
                m_lost.insert(item.nFolder);
            if (item.kind == BatchItem::Kind::File)
                m_progress.Drop(item.status.st_size);
            return;
        }
        switch (item.kind) {
        case BatchItem::Kind::File: RunFile(item); break;
        case BatchItem::Kind::Folder: EnterFolder(item); break;
        case BatchItem::Kind::FolderEnd: LeaveFolder(item); break;
        case BatchItem::Kind::Skipped: Tell(m_plan.SourcePath(item), {}, BatchFileOutcome::Skipped, item.error); break;
        case BatchItem::Kind::Failed: Tell(m_plan.SourcePath(item), {}, BatchFileOutcome::Failed, item.error); break;
        }
    }

    // The outcome of what has no job of its own, or whose job never ran.
    void Tell(const std::string& strSource, const std::string& strDest, BatchFileOutcome outcome, const JobError& error)
    {
        BatchFileResult result{strSource, strDest, outcome, error};
        m_host.FileStarted(strSource, strDest);
        if (outcome != BatchFileOutcome::Skipped)
            m_host.ShowError(error);
        End(result);
    }

    void End(const BatchFileResult& result)
    {
        m_host.FileEnded(result);
        switch (result.outcome) {
        case BatchFileOutcome::Done: ++m_summary.nDone; break;
        case BatchFileOutcome::Skipped: ++m_summary.nSkipped; break;
        case BatchFileOutcome::Failed:
        case BatchFileOutcome::Refused: ++m_summary.nFailed; break;
        }
        if (result.error.nMessageId == MSG_DEST_EXISTS)
            m_summary.bKeptExisting = true;
    }

    void EnterFolder(const BatchItem& item)
    {
        const CFolderCache& sources = m_plan.SourceFolders();
        const std::string& strBelow = m_plan.DestinationFolderBelow(item.nFolder);
        const int nParent = sources.Parent(item.nFolder);
        // A top folder is made under its own last name, whatever its path.
        const std::string strName = nParent < 0 ? strBelow : sources.Name(item.nFolder);
        const int nError = m_folders.Make(item.nFolder, nParent, strName, strBelow.empty(), item.status.st_mode);
        if (nError == 0)
            return;
        m_lost.insert(item.nFolder);
        Tell(m_plan.SourcePath(item), m_plan.DestinationFolderPath(item.nFolder), BatchFileOutcome::Failed,
             JobError{MSG_DEST_FOLDER_UNMAKEABLE, m_plan.DestinationFolderPath(item.nFolder), nError});
    }

    void LeaveFolder(const BatchItem& item)
    {
        if (!m_folders.AwaitsItsMode(item.nFolder))
            return;
        // Its files need to be named in it before it may lose its owner's bits.
        CommitGroup();
        if (const int nError = m_folders.GiveItsMode(item.nFolder); nError != 0)
            Tell(m_plan.SourcePath(item), m_plan.DestinationFolderPath(item.nFolder), BatchFileOutcome::Failed,
                 JobError{MSG_DEST_FOLDER_MODE_UNSET, m_plan.DestinationFolderPath(item.nFolder), nError});
    }

    bool IsASource(int nDestFolder, const std::string& strName) const
    {
        struct stat status {};
        return m_layer.StatusAt(nDestFolder, strName.c_str(), &status, 0) == 0 &&
               m_plan.SourceIdentities().count({status.st_dev, status.st_ino}) != 0;
    }

    // Before a job: room in the group for its output and, at worst, its folder.
    void MakeRoomInGroup()
    {
        if (m_group.Outputs() >= m_limits.nGroupOutputs || m_group.Descriptors() + 2 > m_limits.nGroupDescriptors ||
            m_group.Bytes() >= kMaxGroupBytes)
            CommitGroup();
    }

    void CommitGroup()
    {
        const std::vector<CDestinationGroup::Outcome> outcomes = m_group.Commit();
        for (size_t k = 0; k < outcomes.size(); ++k) {
            BatchFileResult& result = m_pending[k];
            if (outcomes[k].nError == 0) {
                result.outcome = BatchFileOutcome::Done;
                // Until now an interrupt takes a new output away: it was not reported.
                m_group.Settle(k);
            } else {
                result.outcome = BatchFileOutcome::Failed;
                result.error = outcomes[k].bFoundExisting
                                   ? JobError{MSG_DEST_EXISTS, result.strDest, 0}
                                   : JobError{MSG_WRITE_FAILED, result.strDest, outcomes[k].nError};
                m_host.ShowError(result.error);
            }
            End(result);
        }
        m_pending.clear();
        m_group.Clear();
    }

    void RunFile(const BatchItem& item)
    {
        BatchFileResult result;
        result.strSource = m_plan.SourcePath(item);
        result.strDest = m_plan.DestinationPath(item);
        m_host.FileStarted(result.strSource, result.strDest);
        m_progress.FileStarting(item.status.st_size);
        const bool bPending = RunFileJob(item, result);
        m_progress.FileFinished();
        if (bPending)
            m_pending.push_back(std::move(result));
        else
            End(result);
    }

    // The batch's refusal of a file, said as a job's refusal would be.
    bool Refuse(BatchFileResult& result, BatchFileOutcome outcome, const JobError& error)
    {
        if (outcome != BatchFileOutcome::Skipped)
            m_host.ShowError(error);
        result.outcome = outcome;
        result.error = error;
        return false;
    }

    // Runs the job of one file: true when its output waits in the group.
    bool RunFileJob(const BatchItem& item, BatchFileResult& result)
    {
        const bool bEncrypting = m_settings.job.direction == Direction::Encrypt;
        // Two sources of one name in different folders: the first one's output
        // is never replaced by the second's.
        if (!m_destinations.insert(result.strDest).second)
            return Refuse(result, BatchFileOutcome::Refused, JobError{MSG_DEST_TAKEN_IN_CALL, result.strSource, 0});
        MakeRoomInGroup();
        const int nDestFolder = m_folders.Open(item.nFolder);
        const int nGroupFolder = nDestFolder < 0 ? -1 : m_group.HoldFolder(m_folders.NodeOf(item.nFolder), nDestFolder);
        if (nGroupFolder < 0)
            return Refuse(result, BatchFileOutcome::Failed,
                          JobError{errno == ESTALE ? MSG_FOLDER_REPLACED : MSG_DEST_FOLDER_UNUSABLE,
                                   item.nFolder < 0 ? m_settings.strFolder : m_plan.DestinationFolderPath(item.nFolder),
                                   errno});
        const std::string strDestName = NameOf(result.strDest);
        // The source is never changed, whichever job of the batch it belongs to.
        if (IsASource(nGroupFolder, strDestName))
            return Refuse(result, BatchFileOutcome::Refused, JobError{MSG_DEST_IS_A_SOURCE, result.strDest, 0});
        const int nSourceFolder = item.nFolder < 0 ? -1 : m_plan.SourceFolders().Open(item.nFolder);
        if (item.nFolder >= 0 && nSourceFolder < 0)
            return Refuse(result, BatchFileOutcome::Failed,
                          JobError{errno == ESTALE ? MSG_FOLDER_REPLACED : MSG_FOLDER_UNREADABLE,
                                   m_plan.SourceFolderPath(item.nFolder), errno});

        JobSettings settings = m_settings.job;
        settings.strSource = result.strSource;
        settings.nSourceFolder = nSourceFolder;
        settings.strDest = result.strDest;
        settings.nDestFolder = nGroupFolder;
        settings.bKeepExisting = !m_settings.bReplaceExisting;
        settings.pOutputGroup = &m_group;
        if (!bEncrypting && item.bInTree && !TakeTrailerSettings(settings, item.status.st_size)) {
            SecureWipe(settings.strPassword);
            return Refuse(result, BatchFileOutcome::Skipped, JobError{MSG_SKIPPED_NO_TRAILER, result.strSource, 0});
        }
        if (!item.bInTree)
            TakeRecordedSettings(m_layer, settings, m_settings.bTypeGiven, m_settings.bMethodGiven);
        CBatchFileHost fileHost(m_host, m_progress);
        // The batch holds the caller's busy flag; each of its jobs one of its own.
        std::atomic<bool> bJobBusy{false};
        const size_t nWaiting = m_group.Outputs();
        const JobOutcome outcome = RunJob(settings, fileHost, m_layer, bJobBusy);
        SecureWipe(settings.strPassword);
        result.outcome = outcome == JobOutcome::Done ? BatchFileOutcome::Done : BatchFileOutcome::Failed;
        result.error = fileHost.LastError();
        m_bStopped = outcome == JobOutcome::Stopped;
        return outcome == JobOutcome::Done && m_group.Outputs() > nWaiting;
    }

    // A file met in a folder: decrypted only when it ends with a recognised
    // trailer (or is empty, as an empty file encrypts to with methods 0 and 1),
    // with what the trailer records for what was not given.
    bool TakeTrailerSettings(JobSettings& settings, off_t nSize)
    {
        TrailerDetails details;
        const TrailerLookupResult lookup =
            LookUpTrailerIn(m_layer, settings.nSourceFolder, settings.strSource, details);
        if (lookup.outcome == TrailerLookup::None && nSize > 0)
            return false;
        // Any other trouble is the job's to tell.
        if (lookup.outcome == TrailerLookup::Recognised)
            ApplyRecordedSettings(details, settings, m_settings.bTypeGiven, m_settings.bMethodGiven);
        SecureWipe(details.strPassword);
        return true;
    }

    const BatchSettings& m_settings;
    IBatchHost& m_host;
    IFileLayer& m_layer;
    const BatchLimits m_limits;
    CBatchPlan m_plan;
    CDestinationFolders m_folders;
    CDestinationGroup m_group;
    std::vector<BatchFileResult> m_pending;  // the files of the group, in its order
    CBatchProgressCount m_progress;
    std::set<std::string> m_destinations;
    std::set<int> m_lost;  // source folders whose destination could not be made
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
