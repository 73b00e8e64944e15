#pragma once
#include "cli/cli_options.h"

// encrypt or decrypt --to-dir DIR SOURCE...: one password for all, then each
// source a job of its own into DIR, with every check of a single job. A failure
// names its file and the others go on; a summary line counts what was done and
// what failed. A destination that exists is kept unless --force-overwrite; one
// that is a source of the call, or the destination of an earlier source, always.
// Returns the exit status: done only when every file was.
int RunBatch(const CliOptions& options);
