#pragma once
// A file layer that fails where a test tells it to: the Nth chunk read or write,
// a source that ends early, a failed flush (of the output or of its folder), link
// or rename, a file system without unnamed files (O_TMPFILE), a folder that may
// not be listed, or an exception;
// and that lets a test change the files meanwhile, before a chunk read or before
// the output is named.

#include <errno.h>

#include <functional>
#include <string>

#include "files/file_layer.h"

class CFaultyFileLayer final : public CPosixFileLayer {
public:
    // Reads larger than any the trailer code makes are the job's chunk reads.
    static constexpr size_t kChunkReadFrom = 400;

    int nFailChunkReadAt = 0;   // 1-based; 0: never
    int nFailAnyReadAt = 0;     // 1-based over every read; 0: never
    int nReadError = EIO;       // 0: the read returns no bytes (the source ends early)
    bool bThrowOnRead = false;  // throw std::bad_alloc instead of failing the read
    int nFailWriteAt = 0;       // 1-based; 0: never
    int nWriteError = ENOSPC;
    bool bShortWriteFirst = false;  // the failing write first takes half its bytes
    int nSyncError = 0;             // FileSync of anything fails with it
    int nFolderSyncError = 0;       // FileSync of a folder fails with it
    int nRenameError = 0;
    int nLinkError = 0;            // LinkFile fails with it
    bool bNoUnnamedFiles = false;  // O_TMPFILE fails with EOPNOTSUPP
    // A folder opened for reading refuses (EACCES), as a drop box (0733) refuses
    // whoever may not list it: only O_PATH opens it, as a place to make files in.
    bool bFoldersOnlyPlaces = false;
    std::string strStatusFailsFor;  // StatusAt of this path fails with EIO
    // Runs before every chunk read, with its 1-based number (to change the source meanwhile).
    std::function<void(int nChunkRead)> beforeChunkRead;
    // Runs before every LinkFileAt and RenameAt: the calls that give an output its names.
    std::function<void()> beforeNaming;

    int OpenAt(int nFolder, const char* pszPath, int nFlags, mode_t nMode) override;
    ssize_t Read(int nFile, void* pBuffer, size_t nLength) override;
    ssize_t Write(int nFile, const void* pBuffer, size_t nLength) override;
    int FileSync(int nFile) override;
    // As the sync of a folder that is only a place: nFolderSyncError, else nSyncError.
    int SyncFileSystem(int nFile) override;
    int RenameAt(int nFromFolder, const char* pszFrom, int nToFolder, const char* pszTo, unsigned nFlags) override;
    int LinkFileAt(int nFile, int nFolder, const char* pszTo) override;
    int StatusAt(int nFolder, const char* pszPath, struct stat* pStatus, int nFlags) override;

    int nReads = 0;
    int nChunkReads = 0;
    int nWrites = 0;

private:
    ssize_t FailRead();
    bool m_bFailNextWrite = false;
};
