#pragma once
#include <sys/stat.h>
#include <sys/types.h>

// Every file call of the jobs and the trailer goes through the layer their caller
// hands them, so that a test can hand a layer of its own and fail the Nth read or
// write, or end a source early, without a faulty disk. Each call has its POSIX meaning: -1 and
// errno on failure.
class IFileLayer {
public:
    virtual int Open(const char* pszPath, int nFlags, mode_t nMode) = 0;
    virtual ssize_t Read(int nFile, void* pBuffer, size_t nLength) = 0;
    virtual ssize_t Write(int nFile, const void* pBuffer, size_t nLength) = 0;
    virtual off_t Seek(int nFile, off_t nOffset, int nWhence) = 0;
    virtual int FileStatus(int nFile, struct stat* pStatus) = 0;
    virtual int FileSync(int nFile) = 0;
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
    virtual int LinkFile(int nFile, const char* pszTo) = 0;
    virtual int Close(int nFile) = 0;
    virtual int PathStatus(const char* pszPath, struct stat* pStatus) = 0;  // follows links
    virtual int LinkStatus(const char* pszPath, struct stat* pStatus) = 0;  // does not
    virtual ssize_t ReadLink(const char* pszPath, char* pBuffer, size_t nSize) = 0;
    virtual int Access(const char* pszPath, int nMode) = 0;
    virtual int Rename(const char* pszFrom, const char* pszTo) = 0;
    // As Rename, but EEXIST instead of replacing a file that pszTo names (in one step).
    virtual int RenameNoReplace(const char* pszFrom, const char* pszTo) = 0;
    virtual int Unlink(const char* pszPath) = 0;

protected:
    ~IFileLayer() = default;
};

// The plain system calls.
class CPosixFileLayer : public IFileLayer {
public:
    int Open(const char* pszPath, int nFlags, mode_t nMode) override;
    ssize_t Read(int nFile, void* pBuffer, size_t nLength) override;
    ssize_t Write(int nFile, const void* pBuffer, size_t nLength) override;
    off_t Seek(int nFile, off_t nOffset, int nWhence) override;
    int FileStatus(int nFile, struct stat* pStatus) override;
    int FileSync(int nFile) override;
    int StartWriteback(int nFile, off_t nOffset, off_t nLength) override;
    int FileChmod(int nFile, mode_t nMode) override;
    int FileChown(int nFile, uid_t nOwner, gid_t nGroup) override;
    int GetStatusFlags(int nFile) override;
    int SetStatusFlags(int nFile, int nFlags) override;
    int Duplicate(int nFile) override;
    int LinkFile(int nFile, const char* pszTo) override;
    int Close(int nFile) override;
    int PathStatus(const char* pszPath, struct stat* pStatus) override;
    int LinkStatus(const char* pszPath, struct stat* pStatus) override;
    ssize_t ReadLink(const char* pszPath, char* pBuffer, size_t nSize) override;
    int Access(const char* pszPath, int nMode) override;
    int Rename(const char* pszFrom, const char* pszTo) override;
    int RenameNoReplace(const char* pszFrom, const char* pszTo) override;
    int Unlink(const char* pszPath) override;

protected:
    ~CPosixFileLayer() = default;
};

// The layer of the window and the command line. It holds no state of its own,
// so the one instance serves every job on every thread.
IFileLayer& PosixFileLayer();
