#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "files/file_layer.h"
#include "jobs/job_error.h"
#include "jobs/job_host.h"
#include "jobs/job_settings.h"

// Several sources with one password: each source a job of its own, with every
// check of a single job, into one folder under the name BatchDestinationName
// gives it. A failure is told by its file and the others go on.

struct BatchSettings {
    std::vector<std::string> sources;
    std::string strFolder;  // where every output goes, as the user named it
    // What the jobs share: the password and its encoding, type, method,
    // direction, bForce, bRunAfter. Their source, destination, folder and
    // bKeepExisting are each file's own.
    JobSettings job;
    // Decrypting: a type or a method not given is what each source's trailer records.
    bool bTypeGiven = false;
    bool bMethodGiven = false;
    // Else a destination that exists is kept (MSG_DEST_EXISTS). One that is a
    // source of the batch, or the destination of an earlier source, always is.
    bool bReplaceExisting = false;
    // strFolder open already (OpenBatchFolder), which the caller keeps open until
    // the batch has ended; -1: the batch opens it itself.
    int nFolder = -1;
};

enum class BatchFileOutcome {
    Done,     // the output is in place, its data and its name on disk
    Failed,   // its job was refused or failed, or was stopped
    Skipped,  // the batch left it out (MSG_DEST_IS_A_SOURCE, MSG_DEST_TAKEN_IN_CALL)
};

struct BatchFileResult {
    std::string strSource;
    std::string strDest;
    BatchFileOutcome outcome = BatchFileOutcome::Failed;
    JobError error;  // what was shown about it; nMessageId 0 when nothing was
};

struct BatchSummary {
    int nDone = 0;
    int nFailed = 0;             // failed and skipped alike
    bool bKeptExisting = false;  // at least one was refused because its destination exists
};

// Whoever runs a batch. Each file's job talks to it as to the host of a single
// job, between FileStarted and FileEnded; the batch's own refusals of a file come
// through ShowError too, the way a job's do.
class IBatchHost : public IJobHost {
public:
    // Before anything is said about this source: what follows, up to its
    // FileEnded, is about it.
    virtual void FileStarted(const std::string& strSource, const std::string& strDest) = 0;
    // A file is reported Done only once its output can no longer be lost to a crash.
    virtual void FileEnded(const BatchFileResult& result) = 0;
    // Once, after the last file run, a stopped batch too (not when its folder
    // cannot be used or another job runs).
    virtual void BatchEnded(const BatchSummary& summary) = 0;

protected:
    ~IBatchHost() = default;
};

// Opens the batch's folder, once for all its jobs: every output lands in this
// folder, whatever its path comes to stand for while they run. A front end that
// asks for the password opens it first, so that nobody types it for nothing.
// An empty JobError, or MSG_DEST_FOLDER_UNUSABLE with the reason.
JobError OpenBatchFolder(IFileLayer& layer, const std::string& strFolder, int& nFolder);
