#include "cli/batch_command.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/secure_wipe.h"
#include "cli/cli_exit.h"
#include "cli/cli_host.h"
#include "cli/job_command.h"
#include "cli/password_source.h"
#include "files/destination_folder.h"
#include "files/file_io.h"
#include "files/file_layer.h"
#include "files/interrupt_cleanup.h"
#include "format/output_names.h"
#include "jobs/jobs.h"
#include "res/message_ids.h"
#include "res/messages.h"

namespace {

using FileIdentity = std::pair<dev_t, ino_t>;

// Opened once for the whole call, before the password is asked for (so that
// nobody types it for nothing): every output lands in this folder, whatever its
// path comes to stand for while the jobs run.
JobError OpenBatchFolder(const std::string& strFolder, int& nFolder)
{
    nFolder = OpenDestinationFolder(PosixFileLayer(), AT_FDCWD, strFolder);
    return nFolder >= 0 ? JobError{} : JobError{MSG_DEST_FOLDER_UNUSABLE, strFolder, errno};
}

// The files the sources are now; one that cannot be looked at has no job to
// protect, and that job will say why.
std::set<FileIdentity> SourceIdentities(const std::vector<std::string>& sources)
{
    std::set<FileIdentity> identities;
    for (const std::string& strSource : sources) {
        struct stat status {};
        if (stat(strSource.c_str(), &status) == 0)
            identities.insert({status.st_dev, status.st_ino});
    }
    return identities;
}

bool IsOneOf(int nFolder, const std::string& strName, const std::set<FileIdentity>& identities)
{
    struct stat status {};
    return PosixFileLayer().StatusAt(nFolder, strName.c_str(), &status, 0) == 0 &&
           identities.count({status.st_dev, status.st_ino}) != 0;
}

class CBatch {
public:
    CBatch(const CliOptions& options, int nFolder, std::string& strPassword)
        : m_options(options), m_nFolder(nFolder), m_strPassword(strPassword),
          m_host(!options.bQuiet && isatty(STDERR_FILENO) != 0, options.bQuiet),
          m_sources(SourceIdentities(options.files))
    {
    }

    void RunAll()
    {
        // Ctrl-C, a closed terminal or a kill mid-job: no partial output stays
        // behind, and what earlier jobs finished stays.
        InstallInterruptCleanup();
        for (const std::string& strSource : m_options.files) {
            if (RunOne(strSource))
                ++m_nDone;
            else
                ++m_nFailed;
        }
    }

    void PrintSummary() const
    {
        if (m_nFailed == 0 && m_options.bQuiet)
            return;
        PrintProblem(m_bKeptExisting ? FormatMessageArgs<MSG_CLI_BATCH_SUMMARY_KEPT>(m_nDone, m_nFailed)
                                     : FormatMessageArgs<MSG_CLI_BATCH_SUMMARY>(m_nDone, m_nFailed));
    }

    bool AllDone() const { return m_nFailed == 0; }

private:
    // A refusal of the call's own, named as the job's refusals are.
    bool Refuse(const JobError& error)
    {
        m_host.ShowError(error);
        return false;
    }

    bool RunOne(const std::string& strSource)
    {
        const bool bEncrypting = m_options.command == CliCommand::Encrypt;
        const std::string strName = BatchDestinationName(strSource, bEncrypting);
        const std::string strDest = BatchDestination(m_options.strToDir, strSource, bEncrypting);
        m_host.NameJob(strSource, strDest);
        // Two sources of one name in different folders: the first one's output
        // is never replaced by the second's.
        if (!m_destinations.insert(strDest).second)
            return Refuse(JobError{MSG_DEST_TAKEN_IN_CALL, strSource, 0});
        // The source is never changed, whichever job of the call it belongs to.
        if (IsOneOf(m_nFolder, strName, m_sources))
            return Refuse(JobError{MSG_DEST_IS_A_SOURCE, strDest, 0});

        JobSettings settings = JobSettingsFor(m_options, strSource, strDest);
        settings.bKeepExisting = !m_options.bForceOverwrite;
        settings.nDestFolder = m_nFolder;
        settings.strPassword = m_strPassword;
        std::atomic<bool> bBusy{false};
        const JobOutcome outcome = RunJob(settings, m_host, PosixFileLayer(), bBusy);
        SecureWipe(settings.strPassword);
        if (outcome != JobOutcome::Done && m_host.LastErrorId() == MSG_DEST_EXISTS)
            m_bKeptExisting = true;
        return outcome == JobOutcome::Done;
    }

    const CliOptions& m_options;
    const int m_nFolder;  // --to-dir's folder, open for the whole call
    const std::string& m_strPassword;
    CCliHost m_host;
    const std::set<FileIdentity> m_sources;
    std::set<std::string> m_destinations;
    int m_nDone = 0;
    int m_nFailed = 0;
    bool m_bKeptExisting = false;
};

}  // namespace

int RunBatch(const CliOptions& options)
{
    int nFolder = -1;
    if (const JobError problem = OpenBatchFolder(options.strToDir, nFolder); problem.nMessageId != 0) {
        PrintProblem(ErrorLine(problem));
        return kExitFailed;
    }
    const CLayerFile folder(PosixFileLayer(), nFolder);
    std::string strPassword;
    std::string strProblem;
    if (!ObtainPassword(options.strPasswordFile, options.command == CliCommand::Encrypt, strPassword, strProblem)) {
        PrintProblem(strProblem);
        return kExitFailed;
    }
    CBatch batch(options, folder.Get(), strPassword);
    batch.RunAll();
    SecureWipe(strPassword);
    batch.PrintSummary();
    return batch.AllDone() ? kExitDone : kExitFailed;
}
