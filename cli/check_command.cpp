#include "cli/check_command.h"

#include <cstdio>
#include <string>

#include "cipher/secure_wipe.h"
#include "cli/cli_exit.h"
#include "cli/cli_host.h"
#include "cli/job_command.h"
#include "cli/password_source.h"
#include "jobs/file_layer.h"
#include "jobs/job_error.h"
#include "jobs/recorded_password.h"
#include "jobs/trailer_lookup.h"

namespace {

bool CheckFile(const std::string& strOperand, const std::string& strPassword)
{
    const std::string strName = PrintableFileName(strOperand);
    TrailerDetails details;
    JobError error;
    switch (LookUpTrailer(PosixFileLayer(), JobPath(strOperand, "/dev/stdin"), details, error)) {
    case TrailerLookup::Recognised: break;
    case TrailerLookup::None:
        std::printf("%s: no recognised trailer: no recorded password to check against\n", strName.c_str());
        return false;
    case TrailerLookup::Failed:
        std::fflush(stdout);
        PrintProblem(ErrorLine(error));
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

} // namespace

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
