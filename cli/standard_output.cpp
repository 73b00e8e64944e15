#include "cli/standard_output.h"

#include <errno.h>

#include <cstdio>

#include "cli/cli_exit.h"
#include "cli/cli_host.h"
#include "files/file_io.h"

int FinishStandardOutput(int nExit)
{
    errno = 0;
    // An earlier write may have failed already, with its reason long gone.
    const bool bFailed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (!bFailed)
        return nExit;
    const int nError = errno;
    PrintProblem(nError != 0 ? "cannot write to standard output: " + SystemReason(nError)
                             : std::string("cannot write to standard output"));
    return kExitFailed;
}
