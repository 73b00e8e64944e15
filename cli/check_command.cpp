/*
 * Implements check. It reads the password once, then for each file looks up the trailer, compares
 * the password with the recorded one and prints a one-line verdict on stdout. A file fails when it
 * has no trailer, when its trailer cannot be read, when the password does not match, or when the
 * recorded type cannot be used. Every file is examined, even after an earlier one failed.
 */
#include "cli/check_command.h"

#include <cstdio>
#include <string>

#include "base/secure_wipe.h"
#include "cli/cli_exit.h"
#include "cli/cli_host.h"
#include "cli/job_command.h"
#include "cli/password_source.h"
#include "cli/standard_output.h"
#include "files/file_layer.h"
#include "format/recorded_password.h"
#include "format/recorded_settings.h"
#include "format/trailer_lookup.h"
#include "jobs/jobs.h"
#include "res/message_ids.h"
#include "res/messages.h"

namespace {

// The password is right, but decrypt refuses the file all the same (it cannot
// take the type), so a match alone would promise what decrypt does not keep.
std::string MatchWithUnusableType(const std::string& strName, const RecordedPasswordMatch& match,
                                  const TrailerDetails& details)
{
    // The type number goes into the line, along with the code page when the match needed one.
    const int32_t nType = NumberOf(details.type).nValue;
    return match.nCodePage != 0
               ? FormatMessageArgs<MSG_CLI_CHECK_MATCH_IN_CODE_PAGE_TYPE_UNCHOOSABLE>(strName, match.nCodePage, nType)
               : FormatMessageArgs<MSG_CLI_CHECK_MATCH_TYPE_UNCHOOSABLE>(strName, nType);
}

bool CheckFile(const std::string& strOperand, const std::string& strPassword)
{
    const std::string strName = PrintableFileName(strOperand);
    TrailerDetails details;
    const std::string strPath = JobPath(strOperand, "/dev/stdin");
    const TrailerLookupResult lookup = LookUpTrailer(PosixFileLayer(), strPath, details);
    // A file with no trailer is a verdict on stdout, not an error. Other lookup outcomes that are
    // not Recognised go to stderr.
    if (lookup.outcome == TrailerLookup::None) {
        PrintLine(FormatMessageArgs<MSG_CLI_CHECK_NO_TRAILER>(strName));
        return false;
    }
    if (lookup.outcome != TrailerLookup::Recognised) {
        // Flushing stdout first keeps earlier verdict lines ahead of this stderr line when both go
        // to one terminal.
        std::fflush(stdout);
        PrintProblem(ErrorLine(LookupError(lookup, strPath)));
        return false;
    }
    // MatchRecordedPassword also reports the code page in which the password matched; 0 means no
    // code page was needed.
    const RecordedPasswordMatch match = MatchRecordedPassword(strPassword, details.strPassword);
    if (!match.bMatches) {
        PrintLine(FormatMessageArgs<MSG_CLI_CHECK_MISMATCH>(strName));
        return false;
    }
    if (!RecordedSettingsUsable(details)) {
        PrintLine(MatchWithUnusableType(strName, match, details));
        return false;
    }
    // A match found through a code page names that code page.
    PrintLine(match.nCodePage != 0 ? FormatMessageArgs<MSG_CLI_CHECK_MATCH_IN_CODE_PAGE>(strName, match.nCodePage)
                                   : FormatMessageArgs<MSG_CLI_CHECK_MATCH>(strName));
    return true;
}

}  // namespace

int RunCheckCommand(const CliOptions& options)
{
    std::string strPassword;
    std::string strProblem;
    // False here, whereas RunBatch passes true for encrypt.
    if (!ObtainPassword(options.strPasswordFile, false, strPassword, strProblem)) {
        PrintProblem(strProblem);
        return kExitFailed;
    }
    bool bAllMatch = true;
    for (const std::string& strFile : options.files)
        bAllMatch = CheckFile(strFile, strPassword) && bAllMatch;
    SecureWipe(strPassword);
    return bAllMatch ? kExitDone : kExitFailed;
}
