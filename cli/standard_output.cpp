/*
 * Writes lines to stdout and, when a command ends, turns any output that failed to reach stdout
 * into a printed problem and a failure status.
 */
#include "cli/standard_output.h"

#include <errno.h>

#include <cstdio>

#include "cli/cli_exit.h"
#include "cli/cli_host.h"
#include "files/file_io.h"
#include "res/message_ids.h"
#include "res/messages.h"

void PrintLine(const std::string& strText)
{
    // Failures here are not checked: they set the stream's error flag, which FinishStandardOutput
    // reads.
    std::fputs(strText.c_str(), stdout);
    std::fputc('\n', stdout);
}

int FinishStandardOutput(int nExit)
{
    // Cleared so that a failure seen only through ferror leaves errno at zero and picks the
    // message without a reason, not a stale one.
    errno = 0;
    // An earlier write may have failed already, with its reason long gone.
    const bool bFailed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (!bFailed)
        return nExit;
    const int nError = errno;
    PrintProblem(nError != 0 ? FormatMessageArgs<MSG_CLI_STDOUT_FAILED>(SystemReason(nError))
                             : LoadMessage(MSG_CLI_STDOUT_FAILED_AT_ALL));
    return kExitFailed;
}
