/*
 * Carries out the test's chosen failures on top of the POSIX layer: each override checks the
 * public settings a test filled in and, when one applies, sets errno and returns -1; otherwise it
 * passes the call through. Read and Write keep running counts that the 1-based fail-at settings
 * are compared against. Write keeps one private flag so that a short write can be followed by the
 * failing one.
 */
#include "testkit/faulty_file_layer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <new>

int CFaultyFileLayer::OpenAt(int nFolder, const char* pszPath, int nFlags, mode_t nMode)
{
    // The whole O_TMPFILE mask is compared because O_TMPFILE carries O_DIRECTORY's bit, so a plain
    // O_DIRECTORY open is not mistaken for it.
    if (bNoUnnamedFiles && (nFlags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    // Only a real folder open is refused. An O_PATH open still passes, and so does an unnamed-file
    // open, even though its flags carry the O_DIRECTORY bit.
    if (bFoldersOnlyPlaces && (nFlags & O_TMPFILE) != O_TMPFILE && (nFlags & O_DIRECTORY) != 0 &&
        (nFlags & O_PATH) == 0) {
        errno = EACCES;
        return -1;
    }
    return CPosixFileLayer::OpenAt(nFolder, pszPath, nFlags, nMode);
}

int CFaultyFileLayer::LinkFileAt(int nFile, int nFolder, const char* pszTo)
{
    // The hook runs before the set error is returned, so a test can change the folder even when
    // the link then fails.
    if (beforeNaming)
        beforeNaming();
    if (nLinkError != 0) {
        errno = nLinkError;
        return -1;
    }
    return CPosixFileLayer::LinkFileAt(nFile, nFolder, pszTo);
}

ssize_t CFaultyFileLayer::FailRead()
{
    if (bThrowOnRead)
        throw std::bad_alloc();
    // With nReadError at 0, the read reports end of file, so the caller sees the source end early.
    if (nReadError == 0)
        return 0;
    errno = nReadError;
    return -1;
}

ssize_t CFaultyFileLayer::Read(int nFile, void* pBuffer, size_t nLength)
{
    ++nReads;
    // Only reads of at least kChunkReadFrom bytes count as chunk reads. The hook gets the count
    // after it is raised, so the first chunk read passes 1.
    if (nLength >= kChunkReadFrom) {
        ++nChunkReads;
        if (beforeChunkRead)
            beforeChunkRead(nChunkReads);
    }
    // Counters rise on the failing read too. With nFailAnyReadAt = 3, only the third read fails
    // and the fourth passes through.
    if (nReads == nFailAnyReadAt || (nLength >= kChunkReadFrom && nChunkReads == nFailChunkReadAt))
        return FailRead();
    return CPosixFileLayer::Read(nFile, pBuffer, nLength);
}

ssize_t CFaultyFileLayer::Write(int nFile, const void* pBuffer, size_t nLength)
{
    ++nWrites;
    // With bShortWriteFirst set and nFailWriteAt = 2, a 10-byte second write stores 5 bytes and
    // returns 5. The next write fails with nWriteError and clears the flag. A 1-byte write fails
    // at once.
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
    struct stat status {};
    const bool bFolder = CPosixFileLayer::FileStatus(nFile, &status) == 0 && S_ISDIR(status.st_mode);
    // If the status call fails, the descriptor counts as a file. nSyncError applies to files and
    // folders alike unless a folder has nFolderSyncError.
    const int nError = bFolder && nFolderSyncError != 0 ? nFolderSyncError : nSyncError;
    if (nError != 0) {
        errno = nError;
        return -1;
    }
    return CPosixFileLayer::FileSync(nFile);
}

int CFaultyFileLayer::SyncFileSystem(int nFile)
{
    // There is no status check here, so this is always treated as a folder's sync.
    const int nError = nFolderSyncError != 0 ? nFolderSyncError : nSyncError;
    if (nError != 0) {
        errno = nError;
        return -1;
    }
    return CPosixFileLayer::SyncFileSystem(nFile);
}

int CFaultyFileLayer::RenameAt(int nFromFolder, const char* pszFrom, int nToFolder, const char* pszTo, unsigned nFlags)
{
    if (beforeNaming)
        beforeNaming();
    if (nRenameError != 0) {
        errno = nRenameError;
        return -1;
    }
    return CPosixFileLayer::RenameAt(nFromFolder, pszFrom, nToFolder, pszTo, nFlags);
}

int CFaultyFileLayer::StatusAt(int nFolder, const char* pszPath, struct stat* pStatus, int nFlags)
{
    // The path is compared as given, not resolved, so "a/b" and "./a/b" differ. An empty setting
    // turns the check off.
    if (!strStatusFailsFor.empty() && strStatusFailsFor == pszPath) {
        errno = EIO;
        return -1;
    }
    return CPosixFileLayer::StatusAt(nFolder, pszPath, pStatus, nFlags);
}
