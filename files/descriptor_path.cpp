#include "files/descriptor_path.h"

#include <fcntl.h>

#include <charconv>

namespace {

// The standard streams' names, whether or not /dev holds their links.
int StandardStreamNamedBy(const std::string& strPath)
{
    if (strPath == "/dev/stdin")
        return 0;
    if (strPath == "/dev/stdout")
        return 1;
    if (strPath == "/dev/stderr")
        return 2;
    return -1;
}

// "N" in decimal, as a descriptor number; -1 for anything else.
int DescriptorNumber(const std::string& strName)
{
    int nNumber = -1;
    const char* pEnd = strName.data() + strName.size();
    const auto result = std::from_chars(strName.data(), pEnd, nNumber);
    const bool bDigitsOnly = !strName.empty() && strName.front() != '-' && strName.front() != '+';
    return bDigitsOnly && result.ec == std::errc() && result.ptr == pEnd ? nNumber : -1;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder is this process's descriptor folder, under whatever spelling.
bool IsOwnDescriptorFolder(IFileLayer& layer, const std::string& strFolder)
{
    struct stat folder {};
    if (layer.StatusAt(AT_FDCWD, strFolder.c_str(), &folder, 0) != 0)
        return false;
    for (const char* pszOwn : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat own {};
        if (layer.StatusAt(AT_FDCWD, pszOwn, &own, 0) == 0 && SameFile(folder, own))
            return true;
    }
    return false;
}

}  // namespace

int DescriptorNamedBy(IFileLayer& layer, const std::string& strPath)
{
    if (const int nStream = StandardStreamNamedBy(strPath); nStream >= 0)
        return nStream;
    const size_t nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos)
        return -1;
    const int nNumber = DescriptorNumber(strPath.substr(nSlash + 1));
    if (nNumber < 0)
        return -1;
    return IsOwnDescriptorFolder(layer, nSlash == 0 ? "/" : strPath.substr(0, nSlash)) ? nNumber : -1;
}

bool IsProcessFileSystemLink(IFileLayer& layer, const struct stat& link)
{
    struct stat proc {};
    // /proc/self is itself a link of that file system, when it is mounted.
    return S_ISLNK(link.st_mode) && layer.StatusAt(AT_FDCWD, "/proc/self", &proc, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(proc.st_mode) && link.st_dev == proc.st_dev;
}
