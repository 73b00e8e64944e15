#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "files/file_layer.h"

// Opens strPath for reading when it is a regular file, and measures it. A folder,
// FIFO, device or socket is refused (errno EINVAL, or EISDIR for a folder) without
// blocking on it and without reading from it; one that is so when it is looked at
// is not even opened. Returns the descriptor, or -1 with
// errno set. pStatus, when given, receives the file's status.
int OpenRegularSource(IFileLayer& layer, const std::string& strPath, int64_t& nSize, struct stat* pStatus = nullptr);

// A job's source: as OpenRegularSource, and also a source whose length is known
// only once it has been read, for which nSize is -1: a descriptor of this process
// that is no regular file (standard input from a pipe or a terminal: read through
// that descriptor, from where it stands), or a file that reports no size but holds
// bytes (files of the system under /proc: read from its start).
int OpenJobSourceFile(IFileLayer& layer, const std::string& strPath, int64_t& nSize, struct stat& status);
