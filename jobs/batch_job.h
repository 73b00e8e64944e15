#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_layer.h"
#include "jobs/job_error.h"
#include "jobs/job_host.h"
#include "jobs/job_settings.h"

// Several sources with one password: each file a job of its own, with every
// check of a single job, into one folder under the name BatchDestinationName
// gives it; with bRecursive, folders among the sources are made again there
// with what they hold. A failure is told by its file and the others go on.
// Outputs are put in place in groups (CDestinationGroup): a file is reported
// done only once its data and its name are on disk, and a group costs one sync
// of the file system and one of each of its folders, not two syncs a file.

struct BatchSettings {
    // Files; with bRecursive, folders too. Each as the user named it: a link is
    // followed, as for a single job.
    std::vector<std::string> sources;
    std::string strFolder;  // where every output goes, as the user named it
    // What the jobs share: the password and its encoding, type, method,
    // direction, bForce, bRunAfter. Their source, destination, folders,
    // output group and bKeepExisting are each file's own.
    JobSettings job;
    // Decrypting: a type or a method not given is what each source's trailer records.
    bool bTypeGiven = false;
    bool bMethodGiven = false;
    // Else a destination that exists is kept (MSG_DEST_EXISTS). One that is a
    // source of the batch, or the destination of an earlier source, always is.
    bool bReplaceExisting = false;
    // A folder among the sources is made again in strFolder under its own name
    // (one that exists there is merged into), and so is every folder in it,
    // each with the source folder's permission bits (writable for its owner
    // until it is full); each regular file in them goes there as a named source
    // would. A folder whose name is ".", ".." or "/" puts what it holds into
    // strFolder itself. Inside the folders, links are not followed, and links,
    // FIFOs, sockets and devices are skipped (MSG_SKIPPED_LINK,
    // MSG_SKIPPED_NOT_REGULAR), and so is the folder strFolder itself
    // (MSG_SKIPPED_DEST_FOLDER); decrypting, a file there without a recognised
    // trailer is skipped too (MSG_SKIPPED_NO_TRAILER). Without it, a folder
    // among the sources is refused as a single job refuses it.
    bool bRecursive = false;
    // strFolder open already (OpenBatchFolder), which the caller keeps open until
    // the batch has ended; -1: the batch opens it itself.
    int nFolder = -1;
    // At most this many outputs are put in place together; 0: as many as the
    // process's descriptor limit allows (256 at most).
    size_t nMaxGroupOutputs = 0;
};

enum class BatchFileOutcome {
    Done,     // the output is in place, its data and its name on disk
    Failed,   // its job was refused or failed, or was stopped; a folder that could not be made or read
    Refused,  // the batch left it out (MSG_DEST_IS_A_SOURCE, MSG_DEST_TAKEN_IN_CALL): a failure too
    Skipped,  // not a file the batch works on (a link, a FIFO, no trailer): no failure
};

struct BatchFileResult {
    std::string strSource;  // as messages name it
    std::string strDest;    // empty for what has no destination (skipped, a folder that failed)
    BatchFileOutcome outcome = BatchFileOutcome::Failed;
    JobError error;  // what went wrong or why it was skipped; nMessageId 0 when done
};

struct BatchSummary {
    int nDone = 0;
    int nSkipped = 0;
    int nFailed = 0;             // failed and refused alike
    bool bKeptExisting = false;  // at least one was refused because its destination exists
};

// How far a batch is, over all its files.
struct BatchProgress {
    int nFile = 0;            // the file being worked on, from 1 (0 before the first)
    int nFiles = 0;           // the files of the batch, counted before the first one starts
    int64_t nBytesDone = 0;   // of the sources, the file being worked on included
    int64_t nBytesTotal = 0;  // of all the sources, as they were when counted
};

// Whoever runs a batch. Each file's job talks to it as to the host of a single
// job, between FileStarted and the next FileStarted; the batch's own refusals
// come through ShowError too, the way a job's do. A job never says it is done
// (MSG_JOB_DONE): its FileEnded does, which comes only once the output is on
// disk, and so, for outputs put in place together, after later files started;
// a failure found then comes through ShowError (with its file) just before.
class IBatchHost : public IJobHost {
public:
    // Before anything is said about this source (a file, or a folder the batch
    // could not read or make): what follows is about it.
    virtual void FileStarted(const std::string& strSource, const std::string& strDest) = 0;
    // A file is reported Done only once its output can no longer be lost to a crash.
    virtual void FileEnded(const BatchFileResult& result) = 0;
    // Once, after the last file run, a stopped batch too (not when its folder
    // cannot be used or another job runs).
    virtual void BatchEnded(const BatchSummary& summary) = 0;
    // When a file starts and as its job goes on.
    virtual void BatchProgressChanged(const BatchProgress& progress) { static_cast<void>(progress); }

protected:
    ~IBatchHost() = default;
};

// Opens the batch's folder, once for all its jobs: every output lands in this
// folder, whatever its path comes to stand for while they run. A front end that
// asks for the password opens it first, so that nobody types it for nothing.
// An empty JobError, or MSG_DEST_FOLDER_UNUSABLE with the reason.
JobError OpenBatchFolder(IFileLayer& layer, const std::string& strFolder, int& nFolder);

// How many of the files the batch would write exist already (a file, a folder,
// a link even when dangling), for a front end that asks once whether to replace
// them all; the batch's own sources are never counted, since none is ever
// replaced. Works through folders as the batch would; 0 when the folder
// cannot be used.
int CountExistingBatchOutputs(const BatchSettings& settings, IFileLayer& layer);
