/*
 * Implements the layer by passing each call straight to the matching system call, returning its
 * result and leaving errno as that call set it. A few methods do more. StartWriteback does nothing
 * where the sync_file_range flag is absent. LinkFileAt names an open file through its /proc link.
 * RenameAt falls back to link then unlink when RENAME_NOREPLACE is refused. ListFolder reads names
 * through a descriptor of its own. PosixFileLayer hands out one shared instance.
 */
#include "files/file_layer.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int CPosixFileLayer::OpenAt(int nFolder, const char* pszPath, int nFlags, mode_t nMode)
{
    return ::openat(nFolder, pszPath, nFlags, nMode);
}
ssize_t CPosixFileLayer::Read(int nFile, void* pBuffer, size_t nLength)
{
    return ::read(nFile, pBuffer, nLength);
}
ssize_t CPosixFileLayer::Write(int nFile, const void* pBuffer, size_t nLength)
{
    return ::write(nFile, pBuffer, nLength);
}
off_t CPosixFileLayer::Seek(int nFile, off_t nOffset, int nWhence)
{
    return ::lseek(nFile, nOffset, nWhence);
}
int CPosixFileLayer::FileStatus(int nFile, struct stat* pStatus)
{
    return ::fstat(nFile, pStatus);
}
int CPosixFileLayer::FileSync(int nFile)
{
    return ::fsync(nFile);
}
int CPosixFileLayer::SyncFileSystem(int nFile)
{
    return ::syncfs(nFile);
}
int CPosixFileLayer::StartWriteback([[maybe_unused]] int nFile, [[maybe_unused]] off_t nOffset,
                                    [[maybe_unused]] off_t nLength)
{
#ifdef SYNC_FILE_RANGE_WRITE
    return ::sync_file_range(nFile, nOffset, nLength, SYNC_FILE_RANGE_WRITE);
#else
    return 0;  // no such hint here: FileSync does all the writing
#endif
}
int CPosixFileLayer::FileChmod(int nFile, mode_t nMode)
{
    return ::fchmod(nFile, nMode);
}
int CPosixFileLayer::FileChown(int nFile, uid_t nOwner, gid_t nGroup)
{
    return ::fchown(nFile, nOwner, nGroup);
}
int CPosixFileLayer::GetStatusFlags(int nFile)
{
    return ::fcntl(nFile, F_GETFL);
}
int CPosixFileLayer::SetStatusFlags(int nFile, int nFlags)
{
    return ::fcntl(nFile, F_SETFL, nFlags);
}
int CPosixFileLayer::Duplicate(int nFile)
{
    // The copy gets the lowest free number from 0 up, with close-on-exec set, so it does not pass
    // into a program started by exec.
    return ::fcntl(nFile, F_DUPFD_CLOEXEC, 0);
}
int CPosixFileLayer::LinkFileAt(int nFile, int nFolder, const char* pszTo)
{
    // AT_EMPTY_PATH would need a capability; the descriptor's link in /proc does not.
    char szLink[32];
    // 32 bytes hold the 14 characters of the prefix, an int of at most 11 characters with its
    // sign, and the terminating zero.
    snprintf(szLink, sizeof szLink, "/proc/self/fd/%d", nFile);
    // The path is absolute, so AT_FDCWD is not used to resolve it. AT_SYMLINK_FOLLOW links the
    // file the /proc entry stands for, not the entry itself.
    return ::linkat(AT_FDCWD, szLink, nFolder, pszTo, AT_SYMLINK_FOLLOW);
}
int CPosixFileLayer::Close(int nFile)
{
    return ::close(nFile);
}
int CPosixFileLayer::StatusAt(int nFolder, const char* pszPath, struct stat* pStatus, int nFlags)
{
    return ::fstatat(nFolder, pszPath, pStatus, nFlags);
}
ssize_t CPosixFileLayer::ReadLinkAt(int nFolder, const char* pszPath, char* pBuffer, size_t nSize)
{
    return ::readlinkat(nFolder, pszPath, pBuffer, nSize);
}
int CPosixFileLayer::AccessAt(int nFolder, const char* pszPath, int nMode)
{
    return ::faccessat(nFolder, pszPath, nMode, 0);
}
int CPosixFileLayer::RenameAt(int nFromFolder, const char* pszFrom, int nToFolder, const char* pszTo, unsigned nFlags)
{
    if (::renameat2(nFromFolder, pszFrom, nToFolder, pszTo, nFlags) == 0)
        return 0;
    // The fallback is taken only when the flags are exactly RENAME_NOREPLACE and the error is
    // EINVAL or ENOSYS. Any other failure returns -1 with renameat2's errno.
    if (nFlags != RENAME_NOREPLACE || (errno != EINVAL && errno != ENOSYS))
        return -1;
    // A file system without the flag: a new link fails on an existing name just
    // the same, and the temporary name goes once the file has its own.
    if (::linkat(nFromFolder, pszFrom, nToFolder, pszTo, 0) != 0)
        return -1;
    ::unlinkat(nFromFolder, pszFrom, 0);
    // Success rests on linkat alone: once the new name exists, 0 is returned whatever unlinkat
    // did.
    return 0;
}
int CPosixFileLayer::UnlinkAt(int nFolder, const char* pszPath)
{
    return ::unlinkat(nFolder, pszPath, 0);
}

int CPosixFileLayer::MakeFolderAt(int nFolder, const char* pszPath, mode_t nMode)
{
    return ::mkdirat(nFolder, pszPath, nMode);
}
int CPosixFileLayer::ListFolder(int nFolder, std::vector<std::string>& names)
{
    // A copy by dup() would share the folder's position with nFolder.
    const int nOwn = ::openat(nFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Opening "." from nFolder gives a readable descriptor even when nFolder was opened with
    // O_PATH only.
    if (nOwn < 0)
        return -1;
    // On success fdopendir takes over nOwn, so closedir below closes it. On failure it is still
    // this function's to close.
    DIR* pFolder = ::fdopendir(nOwn);
    if (pFolder == nullptr) {
        // Saved because close may change errno.
        const int nError = errno;
        ::close(nOwn);
        errno = nError;
        return -1;
    }
    names.clear();
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // zeroed before every call.
    errno = 0;
    while (const dirent* pEntry = ::readdir(pFolder)) {
        const std::string strName = pEntry->d_name;
        if (strName != "." && strName != "..")
            names.push_back(strName);
        errno = 0;
    }
    const int nError = errno;
    ::closedir(pFolder);
    errno = nError;
    // At the end of the folder errno stays 0 and the result is 0. After a read error such as EIO
    // the result is -1, with EIO kept across closedir.
    return nError == 0 ? 0 : -1;
}

IFileLayer& PosixFileLayer()
{
    // CPosixFileLayer's destructor is protected, so a static object of that type could not be
    // destroyed here. This final subclass has a public implicit destructor.
    class CPlainFileLayer final : public CPosixFileLayer {};
    // A function-local static is built once, on first call, even when threads call at the same
    // time.
    static CPlainFileLayer layer;
    return layer;
}
