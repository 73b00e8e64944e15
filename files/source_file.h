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
// The same for the name strName in the folder nFolder, open already (a folder met
// while walking a tree): a symbolic link there is not followed (ELOOP), so that
// a name swapped for a link meanwhile leads nowhere else.
int OpenRegularSourceIn(IFileLayer& layer, int nFolder, const std::string& strName, int64_t& nSize,
                        struct stat* pStatus = nullptr);

// A job's source: as OpenRegularSource, and also a source whose length is known
// only once it has been read, for which nSize is -1: a descriptor of this process
// that is no regular file (standard input from a pipe or a terminal: read through
// that descriptor, from where it stands), or a file that reports no size but holds
// bytes (files of the system under /proc: read from its start).
// nFolder >= 0: strPath's folder, open already, where its last part is looked up
// as OpenRegularSourceIn looks it up.
int OpenJobSourceFile(IFileLayer& layer, int nFolder, const std::string& strPath, int64_t& nSize, struct stat& status);
