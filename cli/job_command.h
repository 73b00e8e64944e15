#pragma once
#include <string>

#include "cli/cli_options.h"
#include "jobs/jobs.h"

// "-" stands for standard input or output; a file of that name is "./-".
std::string JobPath(const std::string& strOperand, const char* pszStandardStream);

// What every job of the call shares: type, method, direction, the options that
// shape a job (the files and the password left out).
JobSettings SharedJobSettings(const CliOptions& options);

// The settings of one job from SOURCE to DESTINATION (the password left out).
// Decrypting without -t or -m takes what the source's trailer records instead of
// the defaults; the job still refuses a source without one, or a wrong password.
JobSettings JobSettingsFor(const CliOptions& options, const std::string& strSource, const std::string& strDest);

// encrypt or decrypt SOURCE [DESTINATION]. Without DESTINATION the output goes
// beside SOURCE under the name --to-dir would give it, and a file that is there
// is kept unless --force-overwrite. Returns the exit status.
int RunSingleJob(const CliOptions& options);
