#include "cli/job_command.h"

#include <unistd.h>

#include <atomic>

#include "base/secure_wipe.h"
#include "cli/cli_exit.h"
#include "cli/cli_host.h"
#include "cli/password_source.h"
#include "files/file_layer.h"
#include "files/interrupt_cleanup.h"
#include "format/recorded_settings.h"
#include "format/trailer_lookup.h"
#include "jobs/jobs.h"

namespace {

// A source that cannot be read, has no trailer or one that records settings no
// user could choose keeps the defaults: the job then says what is wrong with it,
// exactly as with settings given.
void TakeRecordedSettings(const CliOptions& options, JobSettings& settings)
{
    TrailerDetails details;
    if (LookUpTrailer(PosixFileLayer(), settings.strSource, details).outcome != TrailerLookup::Recognised ||
        !RecordedSettingsUsable(details))
        return;
    if (!options.bTypeGiven)
        settings.type = details.type;
    if (!options.bMethodGiven)
        settings.method = details.method;
}

}  // namespace

std::string JobPath(const std::string& strOperand, const char* pszStandardStream)
{
    return strOperand == "-" ? pszStandardStream : strOperand;
}

JobSettings JobSettingsFor(const CliOptions& options, const std::string& strSource, const std::string& strDest)
{
    const bool bEncrypting = options.command == CliCommand::Encrypt;
    JobSettings settings;
    settings.strSource = JobPath(strSource, "/dev/stdin");
    settings.strDest = JobPath(strDest, "/dev/stdout");
    settings.type = IndexOf(options.typeNumber);
    settings.method = options.method;
    settings.direction = bEncrypting ? Direction::Encrypt : Direction::Decrypt;
    settings.bRunAfter = options.bOpen;
    settings.bForce = options.bForce;
    settings.strPasswordEncoding = options.strPasswordEncoding;
    if (!bEncrypting && !(options.bTypeGiven && options.bMethodGiven))
        TakeRecordedSettings(options, settings);
    return settings;
}

int RunSingleJob(const CliOptions& options)
{
    JobSettings settings = JobSettingsFor(options, options.files.front(), options.strDest);
    std::string strProblem;
    if (!ObtainPassword(options.strPasswordFile, settings.direction == Direction::Encrypt, settings.strPassword,
                        strProblem)) {
        PrintProblem(strProblem);
        return kExitFailed;
    }

    CCliHost host(!options.bQuiet && isatty(STDERR_FILENO) != 0, options.bQuiet);
    // Ctrl-C, a closed terminal or a kill mid-job: no partial output stays behind.
    InstallInterruptCleanup();
    std::atomic<bool> bBusy{false};
    const JobOutcome outcome = RunJob(settings, host, PosixFileLayer(), bBusy);
    SecureWipe(settings.strPassword);
    return outcome == JobOutcome::Done ? kExitDone : kExitFailed;
}
