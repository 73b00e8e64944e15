#pragma once
#include <sys/stat.h>

#include <string>

#include "files/destination_folder.h"
#include "files/file_layer.h"

// Where a destination path leads once its symbolic links are followed.
struct DestinationPlace {
    int nError = 0;          // the errno that refuses the path (ELOOP, EACCES, …); 0 when it may be written
    std::string strName;     // the destination's name in the folder it leads to
    int nDescriptor = -1;    // >= 0: a descriptor of this process, written as it is
    bool bOpenAsIs = false;  // a link of /proc: the system opens what it stands for
    bool bExists = false;    // strName names a file (of any kind) now
    struct stat status {};   // and that file's status
};

// Follows the chain of links at strPath as the system would for an open, with
// its rules: at most 40 links (ELOOP past them, so that a loop is refused rather
// than replaced), and a link in a sticky folder that anyone may write is followed
// only when it belongs to the caller or to the folder's owner (EACCES otherwise).
// A dangling link leads to the name it gives. Each name is looked up in the folder
// that the step before led to, held open in folder: strPath's own folder unless
// the caller lent it already, then that of each link's text. On return, folder
// holds the one the destination's name is in.
DestinationPlace FollowDestinationLinks(IFileLayer& layer, const std::string& strPath, CDestinationFolder& folder);

// The folder part of strPath with its trailing slash ("" for a bare name).
std::string FolderOf(const std::string& strPath);
// The last part of strPath, after its last slash.
std::string NameOf(const std::string& strPath);

// Unless folder holds one already (lent by the caller), opens the folder that
// strPath's name is in (the working folder for a bare name). 0 or the errno.
int HoldFolderOf(const std::string& strPath, CDestinationFolder& folder);

// A file that exists in a sticky folder that anyone may write, and belongs to
// neither the caller nor the folder's owner: planted there by someone else, so
// neither to be replaced nor to be written (the system refuses to open such a
// file for creation too).
bool IsPlantedInSharedFolder(const CDestinationFolder& folder, const struct stat& status);
