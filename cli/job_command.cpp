/*
 * Turns parsed command-line options into job settings and runs one encrypt or decrypt job.
 * SharedJobSettings copies what all jobs of a call share. JobSettingsFor adds the source and
 * destination paths and then lets the source's trailer fill in type and method. RunSingleJob picks
 * a destination when none was given, obtains the password, runs the job with a terminal host and
 * interrupt cleanup, and wipes the password afterwards.
 */
#include "cli/job_command.h"

#include <unistd.h>

#include <atomic>

#include "base/secure_wipe.h"
#include "cli/cli_exit.h"
#include "cli/cli_host.h"
#include "cli/password_source.h"
#include "files/file_layer.h"
#include "files/interrupt_cleanup.h"
#include "format/output_names.h"
#include "jobs/jobs.h"

std::string JobPath(const std::string& strOperand, const char* pszStandardStream)
{
    return strOperand == "-" ? pszStandardStream : strOperand;
}

JobSettings SharedJobSettings(const CliOptions& options)
{
    JobSettings settings;
    // The option holds the type's number; the job settings want its index.
    settings.type = IndexOf(options.typeNumber);
    settings.method = options.method;
    settings.direction = options.command == CliCommand::Encrypt ? Direction::Encrypt : Direction::Decrypt;
    settings.bRunAfter = options.bOpen;
    settings.bForce = options.bForce;
    settings.strPasswordEncoding = options.strPasswordEncoding;
    return settings;
}

JobSettings JobSettingsFor(const CliOptions& options, const std::string& strSource, const std::string& strDest)
{
    JobSettings settings = SharedJobSettings(options);
    settings.strSource = JobPath(strSource, "/dev/stdin");
    settings.strDest = JobPath(strDest, "/dev/stdout");
    // This step must come after strSource is set, because it reads that file's trailer; the two
    // flags keep an explicit -t or -m from being replaced.
    TakeRecordedSettings(PosixFileLayer(), settings, options.bTypeGiven, options.bMethodGiven);
    return settings;
}

int RunSingleJob(const CliOptions& options)
{
    JobSettings settings = JobSettingsFor(options, options.files.front(), options.strDest);
    if (options.strDest.empty()) {
        // Beside the source, as a batch would name it; what is there stays unless told.
        settings.strDest = DestinationBesideSource(settings.strSource, settings.direction == Direction::Encrypt);
        // Only a derived destination is guarded; a DESTINATION given explicitly is written as the
        // job decides.
        settings.bKeepExisting = !options.bForceOverwrite;
    }
    std::string strProblem;
    if (!ObtainPassword(options.strPasswordFile, settings.direction == Direction::Encrypt, settings.strPassword,
                        strProblem)) {
        PrintProblem(strProblem);
        return kExitFailed;
    }

    // Progress is drawn only when output is not quiet and stderr is a terminal, so redirected
    // stderr gets no progress lines.
    CCliHost host(!options.bQuiet && isatty(STDERR_FILENO) != 0, options.bQuiet);
    // Ctrl-C, a closed terminal or a kill mid-job: no partial output stays behind.
    InstallInterruptCleanup();
    std::atomic<bool> bBusy{false};
    const JobOutcome outcome = RunJob(settings, host, PosixFileLayer(), bBusy);
    // The password is wiped whatever the outcome, once the job no longer needs it.
    SecureWipe(settings.strPassword);
    return outcome == JobOutcome::Done ? kExitDone : kExitFailed;
}
