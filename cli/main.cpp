// zeltacrypt-cli: the jobs of the window, from a shell.

#include <cstdio>

#include "base/secret_guard.h"
#include "cli/batch_command.h"
#include "cli/check_command.h"
#include "cli/cli_exit.h"
#include "cli/cli_host.h"
#include "cli/cli_options.h"
#include "cli/info_command.h"
#include "cli/job_command.h"
#include "cli/standard_output.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "res/program_locale.h"

int main(int nArgs, char** apszArgs)
{
    // Called before parsing, so it is in force before any password is read.
    GuardProcessSecrets();
    UseLocaleOfEnvironment(MessageCodeset::Terminal);
    CliOptions options;
    std::string strProblem;
    // A usage error ends with the usage exit status, before any other option is looked at.
    if (!ParseCommandLine(nArgs, apszArgs, options, strProblem)) {
        PrintProblem(FormatMessageArgs<MSG_CLI_TRY_HELP>(strProblem));
        return kExitUsage;
    }
    // Help and version win over any command on the same line.
    if (options.bHelp) {
        std::fputs(UsageText().c_str(), stdout);
        return FinishStandardOutput(kExitDone);
    }
    if (options.bVersion) {
        std::puts(FormatMessageArgs<MSG_CLI_VERSION_LINE>(ZELTA_VERSION).c_str());
        std::puts(LoadMessage(MSG_LICENSE_NOTICE).c_str());
        return FinishStandardOutput(kExitDone);
    }
    switch (options.command) {
    case CliCommand::Info: return FinishStandardOutput(RunInfoCommand(options.files));
    case CliCommand::Check: return FinishStandardOutput(RunCheckCommand(options));
    default: break;
    }
    // Only encrypt and decrypt are left here: --to-dir makes it a batch, otherwise a single SOURCE
    // to DESTINATION job.
    return options.Batch() ? RunBatch(options) : RunSingleJob(options);
}
