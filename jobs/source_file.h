#pragma once
#include <cstdint>
#include <string>

#include "jobs/file_layer.h"

// Opens strPath for reading when it is a regular file, and measures it. A folder,
// FIFO, device or socket is refused (errno EINVAL, or EISDIR for a folder) without
// blocking on it and without reading from it. Returns the descriptor, or -1 with
// errno set.
int OpenRegularSource(IFileLayer& layer, const std::string& strPath, int64_t& nSize);
