#include "jobs/source_file.h"

#include <errno.h>
#include <fcntl.h>

int OpenRegularSource(IFileLayer& layer, const std::string& strPath, int64_t& nSize)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    // It changes nothing for the regular files that pass the test below.
    const int nFile = layer.Open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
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
    return nFile;
}
