/*
 * Runs encrypt or decrypt for many sources into one folder. It opens the folder, obtains the
 * password once, builds BatchSettings from the parsed options and passes them to RunBatchJob with
 * a command-line host. The password copy is wiped once the job returns, whatever its outcome.
 */
#include "cli/batch_command.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "base/secure_wipe.h"
#include "cli/cli_exit.h"
#include "cli/cli_host.h"
#include "cli/job_command.h"
#include "cli/password_source.h"
#include "files/file_io.h"
#include "files/file_layer.h"
#include "files/interrupt_cleanup.h"
#include "jobs/jobs.h"

namespace {

// Maps parsed options onto the batch settings; for example --force-overwrite becomes
// bReplaceExisting. The already opened folder descriptor travels with the settings.
BatchSettings BatchSettingsFor(const CliOptions& options, int nFolder)
{
    BatchSettings settings;
    settings.sources = options.files;
    settings.strFolder = options.strToDir;
    settings.job = SharedJobSettings(options);
    settings.bTypeGiven = options.bTypeGiven;
    settings.bMethodGiven = options.bMethodGiven;
    settings.bReplaceExisting = options.bForceOverwrite;
    settings.bRecursive = options.bRecursive;
    settings.nFolder = nFolder;
    return settings;
}

}  // namespace

int RunBatch(const CliOptions& options)
{
    // Opened before the password is asked for, so that nobody types it for nothing.
    int nFolder = -1;
    // A nonzero nMessageId means the folder could not be opened. The call then ends with
    // kExitFailed before any prompt.
    if (const JobError problem = OpenBatchFolder(PosixFileLayer(), options.strToDir, nFolder);
        problem.nMessageId != 0) {
        PrintProblem(ErrorLine(problem));
        return kExitFailed;
    }
    const CLayerFile folder(PosixFileLayer(), nFolder);
    BatchSettings settings = BatchSettingsFor(options, folder.Get());
    std::string strProblem;
    // The flag passed says whether the command is encrypt.
    if (!ObtainPassword(options.strPasswordFile, options.command == CliCommand::Encrypt, settings.job.strPassword,
                        strProblem)) {
        PrintProblem(strProblem);
        return kExitFailed;
    }
    // Progress is drawn only when not quiet and stderr is a terminal, so redirected stderr gets no
    // rewritten lines.
    CCliHost host(!options.bQuiet && isatty(STDERR_FILENO) != 0, options.bQuiet);
    // Ctrl-C, a closed terminal or a kill mid-job: no partial output stays
    // behind, and what earlier jobs finished stays.
    InstallInterruptCleanup();
    std::atomic<bool> bBusy{false};
    const JobOutcome outcome = RunBatchJob(settings, host, PosixFileLayer(), bBusy);
    SecureWipe(settings.job.strPassword);
    // Any outcome other than Done gives exit status 1.
    return outcome == JobOutcome::Done ? kExitDone : kExitFailed;
}
