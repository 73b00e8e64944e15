#include "testkit/faulty_file_layer.h"

#include <fcntl.h>

#include <new>

int CFaultyFileLayer::Open(const char* pszPath, int nFlags, mode_t nMode)
{
    if (bNoUnnamedFiles && (nFlags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return CPosixFileLayer::Open(pszPath, nFlags, nMode);
}

int CFaultyFileLayer::LinkFile(int nFile, const char* pszTo)
{
    if (nLinkError != 0) {
        errno = nLinkError;
        return -1;
    }
    return CPosixFileLayer::LinkFile(nFile, pszTo);
}

ssize_t CFaultyFileLayer::FailRead()
{
    if (bThrowOnRead)
        throw std::bad_alloc();
    if (nReadError == 0)
        return 0;
    errno = nReadError;
    return -1;
}

ssize_t CFaultyFileLayer::Read(int nFile, void* pBuffer, size_t nLength)
{
    ++nReads;
    if (nLength >= kChunkReadFrom) {
        ++nChunkReads;
        if (beforeChunkRead)
            beforeChunkRead(nChunkReads);
    }
    if (nReads == nFailAnyReadAt || (nLength >= kChunkReadFrom && nChunkReads == nFailChunkReadAt))
        return FailRead();
    return CPosixFileLayer::Read(nFile, pBuffer, nLength);
}

ssize_t CFaultyFileLayer::Write(int nFile, const void* pBuffer, size_t nLength)
{
    ++nWrites;
    if (m_bFailNextWrite || nWrites == nFailWriteAt) {
        if (bShortWriteFirst && !m_bFailNextWrite && nLength > 1) {
            m_bFailNextWrite = true;
            return CPosixFileLayer::Write(nFile, pBuffer, nLength / 2);
        }
        m_bFailNextWrite = false;
        errno = nWriteError;
        return -1;
    }
    return CPosixFileLayer::Write(nFile, pBuffer, nLength);
}

int CFaultyFileLayer::FileSync(int nFile)
{
    if (nSyncError != 0) {
        errno = nSyncError;
        return -1;
    }
    return CPosixFileLayer::FileSync(nFile);
}

int CFaultyFileLayer::Rename(const char* pszFrom, const char* pszTo)
{
    if (nRenameError != 0) {
        errno = nRenameError;
        return -1;
    }
    return CPosixFileLayer::Rename(pszFrom, pszTo);
}

int CFaultyFileLayer::PathStatus(const char* pszPath, struct stat* pStatus)
{
    if (!strStatusFailsFor.empty() && strStatusFailsFor == pszPath) {
        errno = EIO;
        return -1;
    }
    return CPosixFileLayer::PathStatus(pszPath, pStatus);
}
