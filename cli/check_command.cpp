#include "cli/check_command.h"

#include <cstdio>
#include <string>

#include "base/secure_wipe.h"
#include "cli/cli_exit.h"
#include "cli/cli_host.h"
#include "cli/job_command.h"
#include "cli/password_source.h"
#include "files/file_layer.h"
#include "format/recorded_password.h"
#include "format/trailer_lookup.h"
#include "jobs/jobs.h"

namespace {

bool CheckFile(const std::string& strOperand, const std::string& strPassword)
{
    const std::string strName = PrintableFileName(strOperand);
    TrailerDetails details;
    const std::string strPath = JobPath(strOperand, "/dev/stdin");
    const TrailerLookupResult lookup = LookUpTrailer(PosixFileLayer(), strPath, details);
    if (lookup.outcome == TrailerLookup::None) {
        std::printf("%s: no recognised trailer: no recorded password to check against\n", strName.c_str());
        return false;
    }
    if (lookup.outcome != TrailerLookup::Recognised) {
        std::fflush(stdout);
        PrintProblem(ErrorLine(LookupError(lookup, strPath)));
        return false;
    }
    const RecordedPasswordMatch match = MatchRecordedPassword(strPassword, details.strPassword);
    if (!match.bMatches) {
        std::printf("%s: the password does not match the one the trailer records\n", strName.c_str());
        return false;
    }
    if (match.nCodePage != 0)
        std::printf("%s: the password matches the one the trailer records, in code page %d\n", strName.c_str(),
                    match.nCodePage);
    else
        std::printf("%s: the password matches the one the trailer records\n", strName.c_str());
    return true;
}

}  // namespace

int RunCheckCommand(const CliOptions& options)
{
    std::string strPassword;
    std::string strProblem;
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
