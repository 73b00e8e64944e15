#include "files/source_file.h"

#include <errno.h>
#include <fcntl.h>

#include "files/descriptor_path.h"
#include "files/destination_path.h"

namespace {

// -1: the descriptor is no stream to read (a regular file, which is opened anew
// by its path, from its start); else its copy, or -2 with errno on failure.
int DuplicateStreamDescriptor(IFileLayer& layer, int nDescriptor, struct stat& status)
{
    if (layer.FileStatus(nDescriptor, &status) != 0)
        return -2;
    if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
        return -1;
    const int nFlags = layer.GetStatusFlags(nDescriptor);
    if (nFlags < 0)
        return -2;
    if ((nFlags & O_ACCMODE) == O_WRONLY) {
        errno = EBADF;
        return -2;
    }
    const int nCopy = layer.Duplicate(nDescriptor);
    return nCopy >= 0 ? nCopy : -2;
}

// A regular file that says it is empty may be one whose size the system does not
// know before it is read. One byte tells; the position goes back to the start.
int HoldsBytesDespiteSizeZero(IFileLayer& layer, int nFile, bool& bHolds)
{
    unsigned char nByte = 0;
    ssize_t nRead = 0;
    do
        nRead = layer.Read(nFile, &nByte, 1);
    while (nRead < 0 && errno == EINTR);
    if (nRead < 0 || (nRead > 0 && layer.Seek(nFile, 0, SEEK_SET) != 0))
        return errno;
    bHolds = nRead > 0;
    return 0;
}

// bFollow false: a link is neither followed nor opened.
int OpenRegularAt(IFileLayer& layer, int nFolder, const std::string& strPath, bool bFollow, int64_t& nSize,
                  struct stat* pStatus)
{
    // Looked at before it is opened: opening a FIFO, even for a moment, would
    // let a writer that waits for a reader go on into a pipe that then closes.
    struct stat named {};
    if (layer.StatusAt(nFolder, strPath.c_str(), &named, bFollow ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(named.st_mode)) {
        errno = S_ISDIR(named.st_mode) ? EISDIR : S_ISLNK(named.st_mode) ? ELOOP : EINVAL;
        return -1;
    }
    // O_NONBLOCK: what is named may have become a FIFO meanwhile, and opening
    // one for reading would otherwise wait for a writer. It changes nothing for
    // the regular files that pass the test below.
    const int nFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (bFollow ? 0 : O_NOFOLLOW);
    const int nFile = layer.OpenAt(nFolder, strPath.c_str(), nFlags, 0);
    if (nFile < 0)
        return -1;
    struct stat status {};
    int nError = 0;
    if (layer.FileStatus(nFile, &status) != 0)
        nError = errno;
    else if (S_ISDIR(status.st_mode))
        nError = EISDIR;
    else if (!S_ISREG(status.st_mode))
        nError = EINVAL;
    if (nError != 0) {
        layer.Close(nFile);
        errno = nError;
        return -1;
    }
    nSize = static_cast<int64_t>(status.st_size);
    if (pStatus != nullptr)
        *pStatus = status;
    return nFile;
}

}  // namespace

int OpenRegularSource(IFileLayer& layer, const std::string& strPath, int64_t& nSize, struct stat* pStatus)
{
    return OpenRegularAt(layer, AT_FDCWD, strPath, true, nSize, pStatus);
}

int OpenRegularSourceIn(IFileLayer& layer, int nFolder, const std::string& strName, int64_t& nSize,
                        struct stat* pStatus)
{
    return OpenRegularAt(layer, nFolder, strName, false, nSize, pStatus);
}

int OpenJobSourceFile(IFileLayer& layer, int nFolder, const std::string& strPath, int64_t& nSize, struct stat& status)
{
    // A file met in a folder's walk was a regular file then, and is taken only as one.
    if (nFolder >= 0)
        return OpenRegularSourceIn(layer, nFolder, NameOf(strPath), nSize, &status);
    if (const int nDescriptor = DescriptorNamedBy(layer, strPath); nDescriptor >= 0) {
        const int nStream = DuplicateStreamDescriptor(layer, nDescriptor, status);
        if (nStream == -2)
            return -1;
        if (nStream >= 0) {
            nSize = -1;
            return nStream;
        }
    }
    const int nFile = OpenRegularSource(layer, strPath, nSize, &status);
    if (nFile < 0 || nSize != 0)
        return nFile;
    bool bHolds = false;
    if (const int nError = HoldsBytesDespiteSizeZero(layer, nFile, bHolds); nError != 0) {
        layer.Close(nFile);
        errno = nError;
        return -1;
    }
    if (bHolds)
        nSize = -1;
    return nFile;
}
