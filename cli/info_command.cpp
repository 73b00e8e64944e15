#include "cli/info_command.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>

#include "cli/cli_exit.h"
#include "cli/cli_host.h"
#include "jobs/file_io.h"
#include "jobs/file_layer.h"
#include "jobs/job_messages.h"
#include "jobs/source_file.h"
#include "jobs/trailer.h"
#include "res/messages.h"

namespace {

// The recorded password is left out on purpose: anyone holding the file can read
// it back, but this tool does not hand it out.
void PrintDetails(const std::string& strPath, const TrailerDetails& details)
{
    std::printf("%s: recognised trailer\n", PrintableFileName(strPath).c_str());
    std::printf("  variant:        %s\n", details.variant == TrailerVariant::Large ? "large" : "small");
    std::printf("  trailer length: %d bytes\n", details.nTrailerLength);
    std::printf("  data length:    %lld bytes\n", static_cast<long long>(details.nDataLength));
    std::printf("  type:           Type %d\n", details.nType + 1);
    std::printf("  method:         %d\n", details.nMethod);
}

} // namespace

int RunInfoCommand(const std::string& strPath)
{
    IFileLayer& layer = ActiveFileLayer();
    int64_t nSize = 0;
    CLayerFile file(layer, OpenRegularSource(layer, strPath, nSize));
    if (!file.IsOpen()) {
        const int nError = errno;
        PrintProblem(ErrorLine(nError == ENOENT ? JobError{MSG_SOURCE_MISSING, strPath, 0}
                                                : JobError{MSG_SOURCE_UNREADABLE, strPath, nError}));
        return kExitFailed;
    }
    TrailerDetails details;
    int nReadError = 0;
    if (ReadTrailerDetails(file.Get(), details, &nReadError)) {
        PrintDetails(strPath, details);
        return kExitDone;
    }
    if (nReadError != 0) {
        PrintProblem(ErrorLine(JobError{MSG_READ_FAILED, strPath, nReadError}));
        return kExitFailed;
    }
    std::printf("%s: no recognised trailer\n", PrintableFileName(strPath).c_str());
    return kExitDone;
}
