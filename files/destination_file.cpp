#include "files/destination_file.h"

#include <errno.h>
#include <fcntl.h>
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

std::string NameOf(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

std::string FolderToOpen(const std::string& strPath)
{
    const std::string strFolder = FolderOf(strPath);
    return strFolder.empty() ? "." : strFolder;
}

// Hidden, next to the destination (so that the rename stays on one file system),
// and unlikely to meet another writer's name; O_EXCL (or link's EEXIST) settles
// any meeting.
std::string TemporaryNameFor(const std::string& strTarget, int nAttempt)
{
    static std::atomic<unsigned> s_nCounter{0};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char szSuffix[64];
    std::snprintf(szSuffix, sizeof szSuffix, ".%ld.%u.%lx.%d.zelta-part", static_cast<long>(getpid()),
                  s_nCounter.fetch_add(1), static_cast<unsigned long>(now.tv_nsec), nAttempt);
    return FolderOf(strTarget) + "." + NameOf(strTarget).substr(0, kMaxBaseInTemporaryName) + szSuffix;
}

// Durability of the rename itself; the data is already on disk, so a folder that
// cannot be synced (some file systems refuse) costs nothing but that guarantee.
void SyncFolderOf(IFileLayer& layer, const std::string& strPath)
{
    const int nFolder = layer.Open(FolderToOpen(strPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (nFolder < 0)
        return;
    layer.FileSync(nFolder);
    layer.Close(nFolder);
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
    return layer.PathStatus("/proc/self/fd", &status) == 0;
}

}  // namespace

CDestinationFile::~CDestinationFile()
{
    if (!m_bCommitted)
        Abandon();
}

int CDestinationFile::Open(const std::string& strPath, mode_t nNewFileMode)
{
    // Not even a link is followed: whatever the name stands for now stays.
    if (struct stat existing{}; m_bKeepExisting && m_layer.LinkStatus(strPath.c_str(), &existing) == 0) {
        m_bFoundExisting = true;
        return EEXIST;
    }
    const DestinationPlace place = FollowDestinationLinks(m_layer, strPath);
    if (place.nError != 0)
        return place.nError;
    m_strTarget = place.strTarget;
    if (place.nDescriptor >= 0)
        return OpenDescriptor(place.nDescriptor);
    struct stat status {};
    const bool bExists = m_layer.PathStatus(m_strTarget.c_str(), &status) == 0;
    if (place.bOpenAsIs || (bExists && !S_ISREG(status.st_mode)))
        return OpenInPlace(false);
    return OpenReplacement(bExists ? &status : nullptr, nNewFileMode);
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
    m_nFile = m_layer.Open(m_strTarget.c_str(), nFlags, 0);
    if (m_nFile < 0) {
        const int nError = errno;
        struct stat status {};
        m_bFifoWithoutReader =
            nError == ENXIO && m_layer.PathStatus(m_strTarget.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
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
    if (pReplaced != nullptr) {
        if (IsPlantedInSharedFolder(m_layer, m_strTarget, *pReplaced))
            return EACCES;
        // Renaming over a file needs only the folder's permission; a file its owner
        // made read-only must still refuse to be replaced.
        if (m_layer.Access(m_strTarget.c_str(), W_OK) != 0)
            return errno;
    }
    // A replacement starts private and gets the replaced file's bits before any data.
    const mode_t nMode = pReplaced != nullptr ? 0600 : nNewFileMode & 0666;
    int nError = DescriptorLinksAvailable(m_layer) ? CreateUnnamed(nMode) : EOPNOTSUPP;
    if (UnnamedFilesUnsupported(nError))
        nError = CreateNamed(nMode);
    if (nError == 0 && pReplaced != nullptr)
        nError = TakeOverOwnerAndMode(*pReplaced);
    if (nError != 0)
        Abandon();
    return nError;
}

int CDestinationFile::CreateUnnamed(mode_t nMode)
{
    m_nFile = m_layer.Open(FolderToOpen(m_strTarget).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, nMode);
    if (m_nFile < 0)
        return errno;
    m_bUnnamed = true;
    return 0;
}

int CDestinationFile::TakeTemporaryName(const std::function<int(const std::string& strName)>& makeFileThere)
{
    for (int nAttempt = 0; nAttempt < kMaxNameAttempts; ++nAttempt) {
        const std::string strTemporary = TemporaryNameFor(m_strTarget, nAttempt);
        // Registered before the file exists, so that no moment leaves it unknown to
        // the signal handler; the pid in the name keeps it from being another's.
        m_nPartName = RegisterPartName(strTemporary);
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
        m_nFile = m_layer.Open(strName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, nMode);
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

// A name of its own next to the destination first: linking onto the destination
// itself would fail when it exists, and the rename that follows replaces it in one step.
int CDestinationFile::NameUnnamed()
{
    return TakeTemporaryName(
        [&](const std::string& strName) { return m_layer.LinkFile(m_nFile, strName.c_str()) == 0 ? 0 : errno; });
}

int CDestinationFile::PutInPlace()
{
    const int nFile = m_nFile;
    m_nFile = -1;
    if (m_layer.Close(nFile) != 0)
        return errno;
    const int nRenamed = m_bKeepExisting ? m_layer.RenameNoReplace(m_strTemporary.c_str(), m_strTarget.c_str())
                                         : m_layer.Rename(m_strTemporary.c_str(), m_strTarget.c_str());
    if (nRenamed != 0) {
        // Another program made the file while the job ran: it is theirs to keep.
        m_bFoundExisting = m_bKeepExisting && errno == EEXIST;
        return errno;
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
    if (nError == 0 && m_bUnnamed)
        nError = NameUnnamed();
    if (nError == 0)
        nError = PutInPlace();
    if (nError != 0) {
        Abandon();
        return nError;
    }
    m_bCommitted = true;
    SyncFolderOf(m_layer, m_strTarget);
    return 0;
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
        m_layer.Unlink(m_strTemporary.c_str());
        m_strTemporary.clear();
    }
    ForgetTemporaryName();
}
