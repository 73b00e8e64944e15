#pragma once
#include <string>

#include "files/file_layer.h"
#include "format/trailer.h"

// A file's trailer, read by its path before any job: for what a file records
// (the command line's info and check, the settings a decryption starts from,
// the window following the chosen source).

enum class TrailerLookup {
    Recognised,      // details holds what the trailer records
    None,            // the file was read and ends with no trailer
    Missing,         // there is no file of that name
    NotRegularFile,  // a FIFO, device or socket: neither opened nor read
    Unopenable,      // it could not be opened (nError says why; EISDIR for a folder)
    ReadFailed,      // reading it failed (nError says why)
};

struct TrailerLookupResult {
    TrailerLookup outcome = TrailerLookup::None;
    int nError = 0;  // the system's errno for Unopenable and ReadFailed, else 0
};

// Looks only at a regular file: a FIFO or a device is neither waited on nor read
// from. Reads a few bytes at its end and at its start, however large it is; the
// file is closed again before returning.
TrailerLookupResult LookUpTrailer(IFileLayer& layer, const std::string& strPath, TrailerDetails& details);
// The same for strPath in the folder nFolder, open already, as a job whose source
// is in that folder opens it (OpenJobSourceFile); AT_FDCWD: LookUpTrailer.
TrailerLookupResult LookUpTrailerIn(IFileLayer& layer, int nFolder, const std::string& strPath,
                                    TrailerDetails& details);
