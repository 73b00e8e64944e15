#pragma once
// A file layer in front of another that fails one call the fuzzer chose (the Nth
// call of one kind, with a given errno), and can move fewer bytes per read or
// write than asked, as a signal or a pipe-like file would.

#include <atomic>
#include <cstdint>

#include "files/file_layer.h"

// Faults of one byte: the low nibble picks the kind, the high nibble which call of
// that kind fails (the 1st to the 16th).
enum class FaultKind : uint8_t {
    None = 0,
    ReadFails,           // EIO
    ReadInterrupted,     // EINTR: to be tried again
    WriteFails,          // ENOSPC
    WriteInterrupted,    // EINTR: to be tried again
    WriteTakesNothing,   // returns 0
    OpenRefused,         // EACCES
    StatusFails,         // fstat: EIO
    SyncFails,           // fsync (of the output or of its folder): EIO
    LinkNameTaken,       // linkat: EEXIST, as when another writer took the name
    RenameFails,         // EIO
    CloseFails,          // EIO, the descriptor gone all the same
    ChownRefused,        // EPERM, as for a caller without privilege
    ChmodFails,          // EIO
    UnlinkFails,         // EIO
    WriteHalfThenFails,  // takes half its bytes, then fails with EIO
};

struct FaultPlan {
    FaultKind kind = FaultKind::None;
    int nOccurrence = 1;
    bool bShortTransfers = false;  // reads and writes move half of what is asked (at least 1)

    static FaultPlan FromByte(uint8_t nFaults, bool bShortTransfers);
    // Whether a run with this plan must end exactly as one without it.
    bool Harmless() const
    {
        return kind == FaultKind::None || kind == FaultKind::ReadInterrupted || kind == FaultKind::WriteInterrupted;
    }
};

class CFaultPlanLayer final : public IFileLayer {
public:
    CFaultPlanLayer(IFileLayer& inner, const FaultPlan& plan) : m_inner(inner), m_plan(plan) {}
    ~CFaultPlanLayer() = default;
    CFaultPlanLayer(const CFaultPlanLayer&) = delete;
    CFaultPlanLayer& operator=(const CFaultPlanLayer&) = delete;

    // Whether the planned fault has happened, and whether it was a folder's sync.
    bool Fired() const { return m_bFired; }
    bool FiredOnFolder() const { return m_bFiredOnFolder; }

    int OpenAt(int nFolder, const char* pszPath, int nFlags, mode_t nMode) override;
    ssize_t Read(int nFile, void* pBuffer, size_t nLength) override;
    ssize_t Write(int nFile, const void* pBuffer, size_t nLength) override;
    off_t Seek(int nFile, off_t nOffset, int nWhence) override { return m_inner.Seek(nFile, nOffset, nWhence); }
    int FileStatus(int nFile, struct stat* pStatus) override;
    int FileSync(int nFile) override;
    // SyncFails strikes it as a folder's sync: it stands in for one.
    int SyncFileSystem(int nFile) override;
    int StartWriteback(int nFile, off_t nOffset, off_t nLength) override
    {
        return m_inner.StartWriteback(nFile, nOffset, nLength);
    }
    int FileChmod(int nFile, mode_t nMode) override;
    int FileChown(int nFile, uid_t nOwner, gid_t nGroup) override;
    int GetStatusFlags(int nFile) override { return m_inner.GetStatusFlags(nFile); }
    int SetStatusFlags(int nFile, int nFlags) override { return m_inner.SetStatusFlags(nFile, nFlags); }
    int Duplicate(int nFile) override { return m_inner.Duplicate(nFile); }
    int LinkFileAt(int nFile, int nFolder, const char* pszTo) override;
    int Close(int nFile) override;
    int StatusAt(int nFolder, const char* pszPath, struct stat* pStatus, int nFlags) override
    {
        return m_inner.StatusAt(nFolder, pszPath, pStatus, nFlags);
    }
    ssize_t ReadLinkAt(int nFolder, const char* pszPath, char* pBuffer, size_t nSize) override
    {
        return m_inner.ReadLinkAt(nFolder, pszPath, pBuffer, nSize);
    }
    int AccessAt(int nFolder, const char* pszPath, int nMode) override
    {
        return m_inner.AccessAt(nFolder, pszPath, nMode);
    }
    int RenameAt(int nFromFolder, const char* pszFrom, int nToFolder, const char* pszTo, unsigned nFlags) override;
    int UnlinkAt(int nFolder, const char* pszPath) override;
    int MakeFolderAt(int nFolder, const char* pszPath, mode_t nMode) override
    {
        return m_inner.MakeFolderAt(nFolder, pszPath, nMode);
    }
    int ListFolder(int nFolder, std::vector<std::string>& names) override { return m_inner.ListFolder(nFolder, names); }

private:
    // Counts a call of one of the kinds; true when it is the one to fail.
    bool Strikes(FaultKind a, FaultKind b = FaultKind::None, FaultKind c = FaultKind::None);
    size_t Shortened(size_t nLength) const;

    IFileLayer& m_inner;
    const FaultPlan m_plan;
    // The job's reading thread calls the layer too.
    std::atomic<int> m_nCalls{0};  // of the planned kind so far
    std::atomic<bool> m_bFired{false};
    std::atomic<bool> m_bFiredOnFolder{false};
    std::atomic<bool> m_bFailNextWrite{false};
};
