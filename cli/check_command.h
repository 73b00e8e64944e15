#pragma once
#include "cli/cli_options.h"

// check [-p FILE] FILE...: tells for each file, in one line, whether the
// password (from the usual sources, asked once) is the one its trailer records.
// Writes no file and never prints a password. Returns the exit status: done
// only when the password is the recorded one for every file.
int RunCheckCommand(const CliOptions& options);
