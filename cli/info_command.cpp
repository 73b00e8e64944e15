#include "cli/info_command.h"

#include <cstdio>

#include "cli/cli_exit.h"
#include "cli/cli_host.h"
#include "cli/job_command.h"
#include "files/file_layer.h"
#include "format/recorded_settings.h"
#include "format/trailer_lookup.h"
#include "jobs/jobs.h"

namespace {

// The recorded password is left out on purpose: anyone holding the file can read
// it back, but this tool does not hand it out.
void PrintDetails(const std::string& strName, const TrailerDetails& details)
{
    std::printf("%s: recognised trailer\n", strName.c_str());
    std::printf("  variant:        %s\n", details.variant == TrailerVariant::Large ? "large" : "small");
    std::printf("  trailer length: %d bytes\n", details.nTrailerLength);
    std::printf("  data length:    %lld bytes\n", static_cast<long long>(details.nDataLength));
    std::printf("  type:           Type %d\n", NumberOf(details.type).nValue);
    std::printf("  method:         %d\n", MethodNumber(details.method));
    if (RecordedSettingsUsable(details))
        std::printf("  decrypt uses:   -t %d -m %d, as recorded (-t and -m given win)\n", NumberOf(details.type).nValue,
                    MethodNumber(details.method));
    else
        std::printf("  decrypt uses:   -t 1 -m 0 unless given: no type or method that can be chosen is recorded\n");
}

void PrintNoTrailer(const std::string& strName)
{
    std::printf("%s: no recognised trailer\n", strName.c_str());
    std::printf("  decrypt uses:   nothing: it refuses the file; with --force, -t 1 -m 0 unless given\n");
}

bool InfoOnFile(const std::string& strOperand)
{
    const std::string strName = PrintableFileName(strOperand);
    TrailerDetails details;
    const std::string strPath = JobPath(strOperand, "/dev/stdin");
    const TrailerLookupResult lookup = LookUpTrailer(PosixFileLayer(), strPath, details);
    if (lookup.outcome == TrailerLookup::Recognised) {
        PrintDetails(strName, details);
        return true;
    }
    if (lookup.outcome == TrailerLookup::None) {
        PrintNoTrailer(strName);
        return true;
    }
    // What went to stdout so far comes first, as it was asked first.
    std::fflush(stdout);
    PrintProblem(ErrorLine(LookupError(lookup, strPath)));
    return false;
}

}  // namespace

int RunInfoCommand(const std::vector<std::string>& files)
{
    bool bAllRead = true;
    for (const std::string& strFile : files)
        bAllRead = InfoOnFile(strFile) && bAllRead;
    return bAllRead ? kExitDone : kExitFailed;
}
