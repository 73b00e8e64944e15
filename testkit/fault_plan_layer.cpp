/*
 * Wraps an inner file-system layer and fails one chosen call, described by a FaultPlan, for tests
 * and fuzz targets. Each method first asks Strikes whether its fault kind is the planned one and
 * this is the planned occurrence. If so, it returns that call's error; otherwise it passes the
 * call to m_inner. Calls of the planned kind share one counter, so the fault fires on one call,
 * and m_bFired records that it did. With bShortTransfers set, reads and writes also pass on only
 * half the length asked for.
 */
#include "testkit/fault_plan_layer.h"

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>

FaultPlan FaultPlan::FromByte(uint8_t nFaults, bool bShortTransfers)
{
    FaultPlan plan;
    // The low four bits choose the kind and the high four the occurrence, from 1 to 16. Byte 0x23
    // gives the kind with value 3, striking on its third matching call.
    plan.kind = static_cast<FaultKind>(nFaults & 0x0F);
    plan.nOccurrence = 1 + (nFaults >> 4);
    plan.bShortTransfers = bShortTransfers;
    return plan;
}

bool CFaultPlanLayer::Strikes(FaultKind a, FaultKind b, FaultKind c)
{
    const FaultKind kind = m_plan.kind;
    if (kind == FaultKind::None || (kind != a && kind != b && kind != c))
        return false;
    // Only calls of the planned kind are counted. After the match the count has passed the
    // occurrence, so later calls do not strike, and the atomic increment keeps the count exact
    // across threads.
    if (m_nCalls.fetch_add(1) + 1 != m_plan.nOccurrence)
        return false;
    m_bFired = true;
    return true;
}

size_t CFaultPlanLayer::Shortened(size_t nLength) const
{
    // Lengths of 0 and 1 stay as they are, so a one-byte transfer still makes progress; 4096
    // becomes 2048.
    return m_plan.bShortTransfers && nLength > 1 ? nLength / 2 : nLength;
}

int CFaultPlanLayer::OpenAt(int nFolder, const char* pszPath, int nFlags, mode_t nMode)
{
    if (Strikes(FaultKind::OpenRefused)) {
        errno = EACCES;
        return -1;
    }
    return m_inner.OpenAt(nFolder, pszPath, nFlags, nMode);
}

ssize_t CFaultPlanLayer::Read(int nFile, void* pBuffer, size_t nLength)
{
    if (Strikes(FaultKind::ReadFails, FaultKind::ReadInterrupted)) {
        errno = m_plan.kind == FaultKind::ReadFails ? EIO : EINTR;
        return -1;
    }
    return m_inner.Read(nFile, pBuffer, Shortened(nLength));
}

ssize_t CFaultPlanLayer::Write(int nFile, const void* pBuffer, size_t nLength)
{
    if (Strikes(FaultKind::WriteFails, FaultKind::WriteInterrupted, FaultKind::WriteTakesNothing)) {
        if (m_plan.kind == FaultKind::WriteTakesNothing)
            return 0;
        errno = m_plan.kind == FaultKind::WriteFails ? ENOSPC : EINTR;
        return -1;
    }
    // This is checked before the strike below, so the call after a half write fails with EIO. It
    // fails only once, because exchange clears the flag.
    if (m_bFailNextWrite.exchange(false)) {
        errno = EIO;
        return -1;
    }
    if (Strikes(FaultKind::WriteHalfThenFails)) {
        // Half taken first: the call for the rest is the one that fails.
        if (nLength > 1) {
            m_bFailNextWrite = true;
            // For example, a request for 10 bytes takes 5, and the caller's write of the other 5
            // is the one that fails; a length of 0 or 1 fails at once.
            return m_inner.Write(nFile, pBuffer, nLength / 2);
        }
        errno = EIO;
        return -1;
    }
    return m_inner.Write(nFile, pBuffer, Shortened(nLength));
}

int CFaultPlanLayer::FileStatus(int nFile, struct stat* pStatus)
{
    if (Strikes(FaultKind::StatusFails)) {
        errno = EIO;
        return -1;
    }
    return m_inner.FileStatus(nFile, pStatus);
}

int CFaultPlanLayer::FileSync(int nFile)
{
    if (Strikes(FaultKind::SyncFails)) {
        struct stat status {};
        // The status comes from m_inner, so it is neither counted nor faulted. m_bFiredOnFolder
        // tells whether the failed sync was on a directory.
        m_bFiredOnFolder = m_inner.FileStatus(nFile, &status) == 0 && S_ISDIR(status.st_mode);
        errno = EIO;
        return -1;
    }
    return m_inner.FileSync(nFile);
}

int CFaultPlanLayer::SyncFileSystem(int nFile)
{
    // FileSync and SyncFileSystem share the SyncFails count, so the occurrence counts calls of
    // either.
    if (Strikes(FaultKind::SyncFails)) {
        m_bFiredOnFolder = true;
        errno = EIO;
        return -1;
    }
    return m_inner.SyncFileSystem(nFile);
}

int CFaultPlanLayer::FileChmod(int nFile, mode_t nMode)
{
    if (Strikes(FaultKind::ChmodFails)) {
        errno = EIO;
        return -1;
    }
    return m_inner.FileChmod(nFile, nMode);
}

int CFaultPlanLayer::FileChown(int nFile, uid_t nOwner, gid_t nGroup)
{
    if (Strikes(FaultKind::ChownRefused)) {
        errno = EPERM;
        return -1;
    }
    return m_inner.FileChown(nFile, nOwner, nGroup);
}

int CFaultPlanLayer::LinkFileAt(int nFile, int nFolder, const char* pszTo)
{
    if (Strikes(FaultKind::LinkNameTaken)) {
        errno = EEXIST;
        return -1;
    }
    return m_inner.LinkFileAt(nFile, nFolder, pszTo);
}

int CFaultPlanLayer::Close(int nFile)
{
    if (Strikes(FaultKind::CloseFails)) {
        // Linux releases the descriptor even when close reports a failure.
        m_inner.Close(nFile);
        errno = EIO;
        return -1;
    }
    return m_inner.Close(nFile);
}

int CFaultPlanLayer::RenameAt(int nFromFolder, const char* pszFrom, int nToFolder, const char* pszTo, unsigned nFlags)
{
    if (Strikes(FaultKind::RenameFails)) {
        errno = EIO;
        return -1;
    }
    return m_inner.RenameAt(nFromFolder, pszFrom, nToFolder, pszTo, nFlags);
}

int CFaultPlanLayer::UnlinkAt(int nFolder, const char* pszPath)
{
    if (Strikes(FaultKind::UnlinkFails)) {
        errno = EIO;
        return -1;
    }
    return m_inner.UnlinkAt(nFolder, pszPath);
}
