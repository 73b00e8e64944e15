#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

// Every file call of the jobs and the trailer goes through the layer their caller
// hands them, so that a test can hand a layer of its own and fail the Nth read or
// write, or end a source early, without a faulty disk. Each call has its POSIX meaning: -1 and
// errno on failure.
class IFileLayer {
public:
    // A name is looked up as openat(2) and its kin look it up: an absolute path as
    // it is, a relative one from the folder that nFolder is open on (AT_FDCWD: the
    // working folder). A destination keeps its folder open and names every file
    // from it, so that renaming the folder's path meanwhile moves nothing elsewhere.
    virtual int OpenAt(int nFolder, const char* pszPath, int nFlags, mode_t nMode) = 0;
    virtual ssize_t Read(int nFile, void* pBuffer, size_t nLength) = 0;
    virtual ssize_t Write(int nFile, const void* pBuffer, size_t nLength) = 0;
    virtual off_t Seek(int nFile, off_t nOffset, int nWhence) = 0;
    virtual int FileStatus(int nFile, struct stat* pStatus) = 0;
    virtual int FileSync(int nFile) = 0;
    // syncfs: everything written to the file system that nFile is on, names in
    // every folder too. For a folder that cannot be synced itself (opened only
    // as a place, O_PATH), through a file open in it.
    virtual int SyncFileSystem(int nFile) = 0;
    // Asks the system to start writing a range of the file to disk now, without
    // waiting for it: a hint, so that the final FileSync finds little left to do.
    virtual int StartWriteback(int nFile, off_t nOffset, off_t nLength) = 0;
    virtual int FileChmod(int nFile, mode_t nMode) = 0;
    virtual int FileChown(int nFile, uid_t nOwner, gid_t nGroup) = 0;
    virtual int GetStatusFlags(int nFile) = 0;              // fcntl F_GETFL
    virtual int SetStatusFlags(int nFile, int nFlags) = 0;  // fcntl F_SETFL
    virtual int Duplicate(int nFile) = 0;                   // fcntl F_DUPFD_CLOEXEC
    // Gives the open file nFile (one opened with O_TMPFILE, which has no name yet)
    // the name pszTo, through its link in /proc/self/fd; EEXIST when pszTo exists.
    virtual int LinkFileAt(int nFile, int nFolder, const char* pszTo) = 0;
    virtual int Close(int nFile) = 0;
    // fstatat: nFlags 0 follows a link that the path ends in, AT_SYMLINK_NOFOLLOW
    // tells about the link itself.
    virtual int StatusAt(int nFolder, const char* pszPath, struct stat* pStatus, int nFlags) = 0;
    virtual ssize_t ReadLinkAt(int nFolder, const char* pszPath, char* pBuffer, size_t nSize) = 0;
    virtual int AccessAt(int nFolder, const char* pszPath, int nMode) = 0;  // faccessat, as access(2)
    // renameat2: nFlags 0 replaces a file that pszTo names, RENAME_NOREPLACE fails
    // with EEXIST instead (in one step either way).
    virtual int RenameAt(int nFromFolder, const char* pszFrom, int nToFolder, const char* pszTo, unsigned nFlags) = 0;
    virtual int UnlinkAt(int nFolder, const char* pszPath) = 0;
    // mkdirat: a new folder, its permission bits nMode less the umask.
    virtual int MakeFolderAt(int nFolder, const char* pszPath, mode_t nMode) = 0;
    // The names in the folder nFolder is open on, "." and ".." left out, in the
    // order the system gives them. Read through an open file of their own, so
    // that nFolder (a place only, O_PATH, too) stays as it is.
    virtual int ListFolder(int nFolder, std::vector<std::string>& names) = 0;

protected:
    ~IFileLayer() = default;
};

// The plain system calls.
class CPosixFileLayer : public IFileLayer {
public:
    int OpenAt(int nFolder, const char* pszPath, int nFlags, mode_t nMode) override;
    ssize_t Read(int nFile, void* pBuffer, size_t nLength) override;
    ssize_t Write(int nFile, const void* pBuffer, size_t nLength) override;
    off_t Seek(int nFile, off_t nOffset, int nWhence) override;
    int FileStatus(int nFile, struct stat* pStatus) override;
    int FileSync(int nFile) override;
    int SyncFileSystem(int nFile) override;
    int StartWriteback(int nFile, off_t nOffset, off_t nLength) override;
    int FileChmod(int nFile, mode_t nMode) override;
    int FileChown(int nFile, uid_t nOwner, gid_t nGroup) override;
    int GetStatusFlags(int nFile) override;
    int SetStatusFlags(int nFile, int nFlags) override;
    int Duplicate(int nFile) override;
    int LinkFileAt(int nFile, int nFolder, const char* pszTo) override;
    int Close(int nFile) override;
    int StatusAt(int nFolder, const char* pszPath, struct stat* pStatus, int nFlags) override;
    ssize_t ReadLinkAt(int nFolder, const char* pszPath, char* pBuffer, size_t nSize) override;
    int AccessAt(int nFolder, const char* pszPath, int nMode) override;
    int RenameAt(int nFromFolder, const char* pszFrom, int nToFolder, const char* pszTo, unsigned nFlags) override;
    int UnlinkAt(int nFolder, const char* pszPath) override;
    int MakeFolderAt(int nFolder, const char* pszPath, mode_t nMode) override;
    int ListFolder(int nFolder, std::vector<std::string>& names) override;

protected:
    ~CPosixFileLayer() = default;
};

// The layer of the window and the command line. It holds no state of its own,
// so the one instance serves every job on every thread.
IFileLayer& PosixFileLayer();
