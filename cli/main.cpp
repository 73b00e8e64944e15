// zeltacrypt-cli: the jobs of the window, from a shell.

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "cli/cli_exit.h"
#include "cli/cli_host.h"
#include "cli/cli_options.h"
#include "cli/info_command.h"
#include "cli/password_source.h"
#include "cli/standard_output.h"
#include "jobs/interrupt_cleanup.h"
#include "jobs/jobs.h"
#include "jobs/secret_guard.h"
#include "jobs/secure_wipe.h"

namespace {

// "-" stands for standard input or output; a file of that name is "./-".
std::string JobPath(const std::string& strOperand, const char* pszStandardStream)
{
    return strOperand == "-" ? pszStandardStream : strOperand;
}

int RunFileJob(const CliOptions& options)
{
    const bool bEncrypting = options.command == CliCommand::Encrypt;
    JobSettings settings;
    settings.strSource = JobPath(options.strSource, "/dev/stdin");
    settings.strDest = JobPath(options.strDest, "/dev/stdout");
    settings.nType = options.nTypeNumber - 1;
    settings.nMethod = options.nMethod;
    settings.nDirection = bEncrypting ? +1 : -1;
    settings.bRunAfter = options.bOpen;
    settings.bForce = options.bForce;
    settings.strPasswordEncoding = options.strPasswordEncoding;
    std::string strProblem;
    if (!ObtainPassword(options.strPasswordFile, bEncrypting, settings.strPassword, strProblem)) {
        PrintProblem(strProblem);
        return kExitFailed;
    }

    CCliHost host(!options.bQuiet && isatty(STDERR_FILENO) != 0, options.bQuiet);
    // Ctrl-C, a closed terminal or a kill mid-job: no partial output stays behind.
    InstallInterruptCleanup();
    std::atomic<bool> bBusy{false};
    const JobOutcome outcome = RunJob(settings, host, bBusy);
    SecureWipe(settings.strPassword);
    return outcome == JobOutcome::Done ? kExitDone : kExitFailed;
}

} // namespace

int main(int nArgs, char** apszArgs)
{
    GuardProcessSecrets();
    CliOptions options;
    std::string strProblem;
    if (!ParseCommandLine(nArgs, apszArgs, options, strProblem)) {
        PrintProblem(strProblem + " (try 'zeltacrypt-cli --help')");
        return kExitUsage;
    }
    if (options.bHelp) {
        std::fputs(UsageText(), stdout);
        return FinishStandardOutput(kExitDone);
    }
    if (options.bVersion) {
        std::printf("zeltacrypt-cli %s\n", ZELTA_VERSION);
        return FinishStandardOutput(kExitDone);
    }
    if (options.command == CliCommand::Info)
        return FinishStandardOutput(RunInfoCommand(JobPath(options.strSource, "/dev/stdin")));
    return RunFileJob(options);
}
