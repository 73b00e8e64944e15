/*
 * Reports, for each operand, whether the file ends in a recognised trailer, and if so what it
 * records and which settings decrypt would use. RunInfoCommand walks the operands in order, and
 * InfoOnFile looks each one up through the POSIX file layer. That lookup has three outcomes: a
 * recognised trailer printed by PrintDetails, no trailer printed by PrintNoTrailer, or a lookup
 * error sent to stderr. Only the third counts as a failure.
 */
#include "cli/info_command.h"

#include <cstdio>

#include "cli/cli_exit.h"
#include "cli/cli_host.h"
#include "cli/job_command.h"
#include "cli/standard_output.h"
#include "files/file_layer.h"
#include "format/recorded_settings.h"
#include "format/trailer_lookup.h"
#include "jobs/jobs.h"
#include "res/message_ids.h"
#include "res/messages.h"

namespace {

// The recorded password is left out on purpose: anyone holding the file can read
// it back, but this tool does not hand it out.
void PrintDetails(const std::string& strName, const TrailerDetails& details)
{
    // The numbers are taken once here and used twice: in their own lines, and again in the line
    // saying the recorded settings would be used.
    const int32_t nType = NumberOf(details.type).nValue;
    const int32_t nMethod = MethodNumber(details.method);
    PrintLine(FormatMessageArgs<MSG_CLI_INFO_RECOGNISED>(strName));
    PrintLine(FormatMessageArgs<MSG_CLI_INFO_VARIANT>(
        LoadMessage(details.variant == TrailerVariant::Large ? MSG_CLI_INFO_LARGE : MSG_CLI_INFO_SMALL)));
    PrintLine(FormatMessageArgs<MSG_CLI_INFO_TRAILER_LENGTH>(details.nTrailerLength));
    PrintLine(FormatMessageArgs<MSG_CLI_INFO_DATA_LENGTH>(details.nDataLength));
    PrintLine(FormatMessageArgs<MSG_CLI_INFO_TYPE>(nType));
    PrintLine(FormatMessageArgs<MSG_CLI_INFO_METHOD>(nMethod));
    // RecordedSettingsUsable decides between the recorded type and method and the defaults.
    if (RecordedSettingsUsable(details))
        PrintLine(FormatMessageArgs<MSG_CLI_INFO_USES_RECORDED>(nType, nMethod));
    else
        PrintLine(LoadMessage(MSG_CLI_INFO_USES_DEFAULTS));
}

void PrintNoTrailer(const std::string& strName)
{
    PrintLine(FormatMessageArgs<MSG_CLI_INFO_NO_TRAILER>(strName));
    PrintLine(LoadMessage(MSG_CLI_INFO_USES_NOTHING));
}

bool InfoOnFile(const std::string& strOperand)
{
    const std::string strName = PrintableFileName(strOperand);
    TrailerDetails details;
    // "-" reads standard input; a file with that name must be given as "./-".
    const std::string strPath = JobPath(strOperand, "/dev/stdin");
    const TrailerLookupResult lookup = LookUpTrailer(PosixFileLayer(), strPath, details);
    if (lookup.outcome == TrailerLookup::Recognised) {
        PrintDetails(strName, details);
        return true;
    }
    // A readable file with no trailer is a result, not a failure, so it still counts as read.
    if (lookup.outcome == TrailerLookup::None) {
        PrintNoTrailer(strName);
        return true;
    }
    // What went to stdout so far comes first, as it was asked first.
    std::fflush(stdout);
    // Every other lookup outcome is a read failure, and the exit status becomes failed.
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
