#pragma once
#include <string>

#include "jobs/file_layer.h"

// Where a job writes its output. A regular file (or a path that does not exist
// yet) is written to a new temporary file in the same folder and renamed over it
// only by Commit(), so that a failed job leaves an earlier file exactly as it was
// and never a half-written one. A symbolic link has the file it points to
// replaced. Anything else (a device such as /dev/null, a FIFO) is written in place.
class CDestinationFile {
public:
    explicit CDestinationFile(IFileLayer& layer) : m_layer(layer) {}
    // Abandons the output unless Commit() succeeded.
    ~CDestinationFile();
    CDestinationFile(const CDestinationFile&) = delete;
    CDestinationFile& operator=(const CDestinationFile&) = delete;

    // 0, or the errno of the step that failed (nothing is left behind then).
    int Open(const std::string& strPath);
    int Write(const void* pData, size_t nLength);
    // Flushes the data to disk and puts the file in its place.
    int Commit();
    // Removes the temporary file; a destination written in place is only closed.
    void Abandon();

    // The temporary file while one is in use (for tests), else empty.
    const std::string& TemporaryPath() const { return m_strTemporary; }

private:
    int OpenInPlace();
    int CreateTemporary(bool bReplacing, mode_t nOldMode);
    int CommitInPlace();

    IFileLayer& m_layer;
    std::string m_strTarget;
    std::string m_strTemporary;
    int m_nFile = -1;
    bool m_bInPlace = false;
    bool m_bCommitted = false;
};

// Follows a chain of symbolic links to the path a write should replace. A
// dangling link leads to the path it names; an endless chain is left for the
// open to refuse.
std::string ResolveLinkChain(IFileLayer& layer, const std::string& strPath);
