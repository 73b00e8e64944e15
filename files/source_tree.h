#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/file_layer.h"
#include "files/folder_cache.h"

// What a walk through a folder tree met, in the order met: depth first, the
// names of each folder sorted by their bytes. A folder comes before what it
// holds, and its end after.
struct TreeEntry {
    enum class Kind {
        Folder,      // a folder (its node in the cache)
        FolderEnd,   // all of a folder has been met
        File,        // a regular file
        Link,        // a symbolic link: not followed
        Special,     // a FIFO, socket or device: never opened
        Unlistable,  // a folder whose names cannot be read (nError)
        Unknown,     // a name whose status cannot be read (nError)
        Excluded,    // the folder the caller asked to leave out (the outputs' own)
    };
    Kind kind = Kind::File;
    int nFolder = -1;       // the node of the folder it is in; Folder, FolderEnd: its own
    std::string strName;    // its name there; Folder, FolderEnd: empty
    struct stat status {};  // as it was met (File, Folder)
    int nError = 0;
};

// Walks the tree under the folder nRoot of cache, which it opens each folder
// through (no link followed), appending what it meets to entries. A folder that
// is excludedDevice/excludedInode is not entered (Excluded), nor one that is one
// of the folders it lies in (a loop through a bind mount: Unlistable, ELOOP).
void WalkTree(IFileLayer& layer, CFolderCache& cache, int nRoot, dev_t nExcludedDevice, ino_t nExcludedInode,
              std::vector<TreeEntry>& entries);
