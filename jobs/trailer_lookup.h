#pragma once
#include <string>

#include "jobs/job_error.h"
#include "jobs/trailer.h"

// A file's trailer, read by its path before any job: for what a file records
// (the command line's info and check, the settings a decryption starts from,
// the window following the chosen source).

enum class TrailerLookup {
    Recognised,  // details holds what the trailer records
    None,        // the file was read and ends with no trailer
    Failed,      // error says why it could not be read (3006, 3007, 3015)
};

// Looks only at a regular file: a FIFO or a device is neither waited on nor read
// from (3007 with the system's reason). Reads a few bytes at its end and at its
// start, however large it is; the file is closed again before returning.
TrailerLookup LookUpTrailer(IFileLayer& layer, const std::string& strPath, TrailerDetails& details, JobError& error);
