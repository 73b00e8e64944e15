#include "files/destination_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "files/destination_path.h"
#include "files/file_io.h"
#include "files/part_names.h"

namespace {

constexpr int kMaxNameAttempts = 100;
// Room left in a file name for the dot, the suffix and the tag.
constexpr size_t kMaxBaseInTemporaryName = 200;

// Hidden, in the destination's folder (so that the rename stays on one file
// system), and unlikely to meet another writer's name; O_EXCL (or link's EEXIST)
// settles any meeting.
std::string TemporaryNameFor(const std::string& strName, int nAttempt)
{
    static std::atomic<unsigned> s_nCounter{0};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char szSuffix[64];
    std::snprintf(szSuffix, sizeof szSuffix, ".%ld.%u.%lx.%d.zelta-part", static_cast<long>(getpid()),
                  s_nCounter.fetch_add(1), static_cast<unsigned long>(now.tv_nsec), nAttempt);
    return "." + strName.substr(0, kMaxBaseInTemporaryName) + szSuffix;
}

// Errors that mean "no O_TMPFILE here" rather than a fault of the folder.
bool UnnamedFilesUnsupported(int nError)
{
    return nError == EOPNOTSUPP || nError == EISDIR || nError == EINVAL;
}

// An unnamed file can be given its name only through /proc/self/fd.
bool DescriptorLinksAvailable(IFileLayer& layer)
{
    struct stat status {};
    return layer.StatusAt(AT_FDCWD, "/proc/self/fd", &status, 0) == 0;
}

bool IsStream(const struct stat& status)
{
    return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

CDestinationFile::~CDestinationFile()
{
    if (!m_bCommitted)
        Abandon();
    ForgetOutputName();
}

void CDestinationFile::SetFolder(int nFolder)
{
    m_folder.Lend(nFolder);
}

int CDestinationFile::RefuseExisting(const std::string& strPath)
{
    if (const int nError = HoldFolderOf(strPath, m_folder); nError != 0)
        return nError;
    // Not even a link is followed: whatever the name stands for now stays.
    struct stat existing {};
    if (m_layer.StatusAt(m_folder.Get(), NameOf(strPath).c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    m_bFoundExisting = true;
    return EEXIST;
}

int CDestinationFile::Open(const std::string& strPath, mode_t nNewFileMode)
{
    if (m_bKeepExisting) {
        if (const int nError = RefuseExisting(strPath); nError != 0)
            return nError;
    }
    const DestinationPlace place = FollowDestinationLinks(m_layer, strPath, m_folder);
    if (place.nError != 0)
        return place.nError;
    if (place.nDescriptor >= 0)
        return OpenDescriptor(place.nDescriptor);
    m_strName = place.strName;
    if (place.bOpenAsIs)
        return OpenInPlace(false);
    if (place.bExists && IsStream(place.status) && IsPlantedInSharedFolder(m_folder, place.status)) {
        // Whoever left it there would read what the job writes into it.
        m_bPlantedStream = true;
        return EACCES;
    }
    if (place.bExists && !S_ISREG(place.status.st_mode))
        return OpenInPlace(false);
    return OpenReplacement(place.bExists ? &place.status : nullptr, nNewFileMode);
}

int CDestinationFile::OpenDescriptor(int nDescriptor)
{
    m_bInPlace = true;
    const int nFlags = m_layer.GetStatusFlags(nDescriptor);
    if (nFlags < 0)
        return errno;
    if ((nFlags & O_ACCMODE) == O_RDONLY)
        return EBADF;
    // A copy of the descriptor: the same open file, offset and O_APPEND, so that
    // ">>" appends, "|" pipes and ">" writes on; closing it leaves the original.
    m_nFile = m_layer.Duplicate(nDescriptor);
    return m_nFile >= 0 ? 0 : errno;
}

int CDestinationFile::OpenInPlace(bool bWaitForReader)
{
    m_bInPlace = true;
    m_bFifoWithoutReader = false;
    // Without O_NONBLOCK, opening a FIFO that nobody reads would wait without a word.
    const int nFlags = O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | (bWaitForReader ? 0 : O_NONBLOCK);
    m_nFile = m_layer.OpenAt(m_folder.Get(), m_strName.c_str(), nFlags, 0);
    if (m_nFile < 0) {
        const int nError = errno;
        struct stat status {};
        m_bFifoWithoutReader = nError == ENXIO &&
                               m_layer.StatusAt(m_folder.Get(), m_strName.c_str(), &status, 0) == 0 &&
                               S_ISFIFO(status.st_mode);
        return nError;
    }
    if (bWaitForReader)
        return 0;
    // The writes themselves wait for room, as with any file.
    const int nOpenFlags = m_layer.GetStatusFlags(m_nFile);
    if (nOpenFlags < 0 || m_layer.SetStatusFlags(m_nFile, nOpenFlags & ~O_NONBLOCK) != 0) {
        const int nError = errno;
        Abandon();
        return nError;
    }
    return 0;
}

int CDestinationFile::WaitForReader()
{
    return OpenInPlace(true);
}

int CDestinationFile::OpenReplacement(const struct stat* pReplaced, mode_t nNewFileMode)
{
    m_bReplacing = pReplaced != nullptr;
    if (pReplaced != nullptr) {
        if (IsPlantedInSharedFolder(m_folder, *pReplaced))
            return EACCES;
        // Renaming over a file needs only the folder's permission; a file its owner
        // made read-only must still refuse to be replaced.
        if (m_layer.AccessAt(m_folder.Get(), m_strName.c_str(), W_OK) != 0)
            return errno;
    }
    // A replacement starts private and gets the replaced file's bits before any data.
    const mode_t nMode = pReplaced != nullptr ? 0600 : nNewFileMode & 0666;
    int nError = DescriptorLinksAvailable(m_layer) ? CreateUnnamed(nMode) : EOPNOTSUPP;
    if (UnnamedFilesUnsupported(nError))
        nError = CreateNamed(nMode);
    if (nError == 0 && pReplaced != nullptr)
        nError = TakeOverOwnerAndMode(*pReplaced);
    // Who the output is, so that a failed commit takes back its name and no other.
    if (nError == 0 && m_layer.FileStatus(m_nFile, &m_written) != 0)
        nError = errno;
    if (nError != 0)
        Abandon();
    return nError;
}

int CDestinationFile::CreateUnnamed(mode_t nMode)
{
    m_nFile = m_layer.OpenAt(m_folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, nMode);
    if (m_nFile < 0)
        return errno;
    m_bUnnamed = true;
    return 0;
}

int CDestinationFile::TakeTemporaryName(const std::function<int(const std::string& strName)>& makeFileThere)
{
    for (int nAttempt = 0; nAttempt < kMaxNameAttempts; ++nAttempt) {
        const std::string strTemporary = TemporaryNameFor(m_strName, nAttempt);
        // Registered before the file exists, so that no moment leaves it unknown to
        // the signal handler; the pid in the name keeps it from being another's.
        m_nPartName = RegisterPartName(m_folder.Get(), strTemporary);
        const int nError = makeFileThere(strTemporary);
        if (nError == 0) {
            m_strTemporary = strTemporary;
            return 0;
        }
        ForgetTemporaryName();
        if (nError != EEXIST)
            return nError;
    }
    return EEXIST;
}

int CDestinationFile::CreateNamed(mode_t nMode)
{
    return TakeTemporaryName([&](const std::string& strName) {
        m_nFile =
            m_layer.OpenAt(m_folder.Get(), strName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, nMode);
        return m_nFile >= 0 ? 0 : errno;
    });
}

int CDestinationFile::TakeOverOwnerAndMode(const struct stat& replaced)
{
    // Only a privileged process may give a file away; anyone may keep a group they
    // belong to. Otherwise the replacement stays the caller's.
    if (m_layer.FileChown(m_nFile, replaced.st_uid, replaced.st_gid) != 0) {
        if (errno != EPERM)
            return errno;
        if (m_layer.FileChown(m_nFile, static_cast<uid_t>(-1), replaced.st_gid) != 0 && errno != EPERM)
            return errno;
    }
    // The permission bits alone: set-user-ID and set-group-ID would make the new
    // content run with the rights of whoever the file now belongs to.
    return m_layer.FileChmod(m_nFile, replaced.st_mode & 0777) == 0 ? 0 : errno;
}

int CDestinationFile::Write(const void* pData, size_t nLength)
{
    // A descriptor, a FIFO or a device gets every piece as it comes: a reader at
    // the other end may be waiting for it.
    if (!m_bInPlace)
        return WriteStaged(static_cast<const unsigned char*>(pData), nLength);
    const int nError = WriteFully(m_layer, m_nFile, pData, nLength);
    if (nError == 0)
        m_nWritten += static_cast<off_t>(nLength);
    return nError;
}

int CDestinationFile::WriteStaged(const unsigned char* pData, size_t nLength)
{
    while (nLength > 0) {
        GrowStage(m_nStaged + nLength);
        const size_t nCopy = std::min(nLength, m_stage->Size() - m_nStaged);
        std::memcpy(m_stage->Data() + m_nStaged, pData, nCopy);
        m_nStaged += nCopy;
        pData += nCopy;
        nLength -= nCopy;
        if (m_nStaged == kStageSize) {
            if (const int nError = FlushStage(); nError != 0)
                return nError;
        }
    }
    return 0;
}

void CDestinationFile::GrowStage(size_t nNeeded)
{
    // A small output never costs a whole stage: it grows by doubling up to its size.
    constexpr size_t kFirstStage = size_t{4} << 10;
    const size_t nHave = m_stage ? m_stage->Size() : 0;
    if (nHave >= std::min(nNeeded, kStageSize))
        return;
    size_t nSize = std::max(nHave, kFirstStage);
    while (nSize < nNeeded && nSize < kStageSize)
        nSize *= 2;
    auto grown = std::make_unique<CWipedBytes>(std::min(nSize, kStageSize));
    if (m_nStaged > 0)
        std::memcpy(grown->Data(), m_stage->Data(), m_nStaged);
    m_stage = std::move(grown);  // the old one is wiped as it goes
}

int CDestinationFile::FlushStage()
{
    if (m_nStaged == 0)
        return 0;
    const int nError = WriteFully(m_layer, m_nFile, m_stage->Data(), m_nStaged);
    if (nError != 0)
        return nError;
    m_nWritten += static_cast<off_t>(m_nStaged);
    m_nStaged = 0;
    StartEarlyWriteback();
    return 0;
}

void CDestinationFile::StartEarlyWriteback()
{
    // Every few MiB the disk starts on what has been written while the job goes on,
    // instead of taking all of it at the final flush. Only a hint: its result is not
    // needed, since the flush in Commit() reports any failure. A device or a FIFO
    // written in place is left alone.
    constexpr off_t kWritebackStep = off_t{8} << 20;
    if (m_bInPlace || m_nWritten - m_nWritebackFrom < kWritebackStep)
        return;
    m_layer.StartWriteback(m_nFile, m_nWritebackFrom, m_nWritten - m_nWritebackFrom);
    m_nWritebackFrom = m_nWritten;
}

int CDestinationFile::CommitInPlace()
{
    const int nFile = m_nFile;
    m_nFile = -1;
    if (m_layer.Close(nFile) != 0)
        return errno;
    m_bCommitted = true;
    return 0;
}

int CDestinationFile::GiveName()
{
    if (m_bUnnamed && !m_bReplacing) {
        const int nError = LinkInPlace();
        if (nError != EEXIST || m_bKeepExisting)
            return nError;
        // Another program made a file of that name while the job ran: it is
        // replaced, as it would have been had it been there from the start.
        m_bReplacing = true;
    }
    if (m_bUnnamed) {
        if (const int nError = NameUnnamed(); nError != 0)
            return nError;
    }
    return PutInPlace();
}

// A new file goes from no name at all to the destination's in one step: no
// instant, a crash or SIGKILL included, leaves it under a name of its own.
int CDestinationFile::LinkInPlace()
{
    RegisterOutputName();
    if (m_layer.LinkFileAt(m_nFile, m_folder.Get(), m_strName.c_str()) != 0) {
        const int nError = errno;
        ForgetOutputName();
        // Made meanwhile by another program: with SetKeepExisting it is theirs to keep.
        m_bFoundExisting = m_bKeepExisting && nError == EEXIST;
        return nError;
    }
    if (const int nError = ReleaseOutput(); nError != 0) {
        TakeBackName();
        return nError;
    }
    return 0;
}

int CDestinationFile::ReleaseOutput()
{
    // A folder that is only a place is synced through the output: it stays open till then.
    if (m_folder.PlaceOnly())
        return 0;
    return CloseOutput();
}

int CDestinationFile::CloseOutput()
{
    const int nFile = m_nFile;
    m_nFile = -1;
    return m_layer.Close(nFile) == 0 ? 0 : errno;
}

// A name of its own next to the destination first: linking onto the destination
// itself would fail when it exists, and the rename that follows replaces it in one step.
int CDestinationFile::NameUnnamed()
{
    return TakeTemporaryName([&](const std::string& strName) {
        return m_layer.LinkFileAt(m_nFile, m_folder.Get(), strName.c_str()) == 0 ? 0 : errno;
    });
}

int CDestinationFile::PutInPlace()
{
    if (const int nError = ReleaseOutput(); nError != 0)
        return nError;
    const int nFolder = m_folder.Get();
    if (!m_bReplacing)
        RegisterOutputName();
    const int nRenamed = m_layer.RenameAt(nFolder, m_strTemporary.c_str(), nFolder, m_strName.c_str(),
                                          m_bKeepExisting ? RENAME_NOREPLACE : 0);
    if (nRenamed != 0) {
        const int nError = errno;
        ForgetOutputName();
        // Another program made the file while the job ran: it is theirs to keep.
        m_bFoundExisting = m_bKeepExisting && nError == EEXIST;
        return nError;
    }
    m_strTemporary.clear();
    ForgetTemporaryName();
    return 0;
}

int CDestinationFile::Commit()
{
    if (m_bInPlace)
        return CommitInPlace();
    int nError = FlushStage();
    if (nError == 0)
        nError = m_layer.FileSync(m_nFile) == 0 ? 0 : errno;
    if (nError == 0)
        nError = GiveName();
    if (nError != 0) {
        Abandon();
        return nError;
    }
    // The data is on disk; the name is only once the folder is too. A file the
    // output replaced is gone by now: the output, whole and on disk, then stays
    // under its name rather than lose both, though the job fails.
    const int nSyncError = SyncName();
    if (nSyncError != 0 && !m_bReplacing)
        TakeBackName();
    // Done from here on (or failed, its name gone): an interrupt leaves the output be.
    ForgetOutputName();
    m_bCommitted = nSyncError == 0;
    return nSyncError;
}

int CDestinationFile::WriteOutStage()
{
    const int nError = FlushStage();
    m_stage.reset();
    return nError;
}

int CDestinationFile::NameInGroup()
{
    const int nError = GiveName();
    if (nError != 0)
        Abandon();
    return nError;
}

int CDestinationFile::EndGroupCommit(int nSyncError)
{
    if (m_nFile >= 0) {
        const int nCloseError = CloseOutput();
        nSyncError = nSyncError != 0 ? nSyncError : nCloseError;
    }
    if (nSyncError != 0) {
        if (!m_bReplacing)
            TakeBackName();
        ForgetOutputName();
    }
    m_bCommitted = nSyncError == 0;
    return nSyncError;
}

int CDestinationFile::SyncName()
{
    int nError = m_folder.Sync(m_nFile);
    if (m_nFile >= 0) {
        const int nCloseError = CloseOutput();
        nError = nError != 0 ? nError : nCloseError;
    }
    return nError;
}

void CDestinationFile::TakeBackName()
{
    // Someone may have put a file of their own there meanwhile: only the output goes.
    struct stat named {};
    if (m_layer.StatusAt(m_folder.Get(), m_strName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(named, m_written))
        m_layer.UnlinkAt(m_folder.Get(), m_strName.c_str());
}

void CDestinationFile::RegisterOutputName()
{
    m_nOutputName = ::RegisterOutputName(m_folder.Get(), m_strName, m_written.st_dev, m_written.st_ino);
}

void CDestinationFile::ForgetOutputName()
{
    UnregisterPartName(m_nOutputName);
    m_nOutputName = -1;
}

void CDestinationFile::ForgetTemporaryName()
{
    UnregisterPartName(m_nPartName);
    m_nPartName = -1;
}

void CDestinationFile::Abandon()
{
    m_nStaged = 0;
    if (m_nFile >= 0) {
        m_layer.Close(m_nFile);
        m_nFile = -1;
    }
    if (!m_strTemporary.empty()) {
        m_layer.UnlinkAt(m_folder.Get(), m_strTemporary.c_str());
        m_strTemporary.clear();
    }
    ForgetTemporaryName();
    ForgetOutputName();
}
