#include "jobs/destination_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "jobs/file_io.h"

namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kMaxNameAttempts = 100;
// Room left in a file name for the dot, the suffix and the tag.
constexpr size_t kMaxBaseInTemporaryName = 200;

std::string FolderOf(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1);
}

std::string NameOf(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

// Hidden, next to the destination (so that the rename stays on one file system),
// and unlikely to meet another writer's name; O_EXCL settles any meeting.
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
    const std::string strFolder = FolderOf(strPath);
    const int nFolder = layer.Open(strFolder.empty() ? "." : strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (nFolder < 0)
        return;
    layer.FileSync(nFolder);
    layer.Close(nFolder);
}

} // namespace

std::string ResolveLinkChain(IFileLayer& layer, const std::string& strPath)
{
    std::string strCurrent = strPath;
    for (int nHop = 0; nHop < kMaxLinkHops; ++nHop) {
        struct stat status {};
        if (layer.LinkStatus(strCurrent.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return strCurrent;
        char szTarget[PATH_MAX];
        const ssize_t nLength = layer.ReadLink(strCurrent.c_str(), szTarget, sizeof szTarget);
        if (nLength <= 0 || static_cast<size_t>(nLength) >= sizeof szTarget)
            return strCurrent;
        std::string strTarget(szTarget, static_cast<size_t>(nLength));
        strCurrent = strTarget.front() == '/' ? strTarget : FolderOf(strCurrent) + strTarget;
    }
    return strCurrent;
}

CDestinationFile::~CDestinationFile()
{
    if (!m_bCommitted)
        Abandon();
}

int CDestinationFile::Open(const std::string& strPath)
{
    m_strTarget = ResolveLinkChain(m_layer, strPath);
    struct stat status {};
    const bool bExists = m_layer.PathStatus(m_strTarget.c_str(), &status) == 0;
    if (bExists && !S_ISREG(status.st_mode))
        return OpenInPlace();
    // Renaming over a file needs only the folder's permission; a file its owner
    // made read-only must still refuse to be replaced.
    if (bExists && m_layer.Access(m_strTarget.c_str(), W_OK) != 0)
        return errno;
    return CreateTemporary(bExists, status.st_mode & 07777);
}

int CDestinationFile::OpenInPlace()
{
    m_bInPlace = true;
    m_nFile = m_layer.Open(m_strTarget.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0);
    return m_nFile >= 0 ? 0 : errno;
}

int CDestinationFile::CreateTemporary(bool bReplacing, mode_t nOldMode)
{
    for (int nAttempt = 0; nAttempt < kMaxNameAttempts; ++nAttempt) {
        const std::string strTemporary = TemporaryNameFor(m_strTarget, nAttempt);
        // 0666: the umask makes a new destination's mode, as for any new file.
        m_nFile = m_layer.Open(strTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (m_nFile < 0 && errno == EEXIST)
            continue;
        if (m_nFile < 0)
            return errno;
        m_strTemporary = strTemporary;
        // Before any data arrives, so a private file never becomes readable to others.
        if (bReplacing && m_layer.FileChmod(m_nFile, nOldMode) != 0) {
            const int nError = errno;
            Abandon();
            return nError;
        }
        return 0;
    }
    return EEXIST;
}

int CDestinationFile::Write(const void* pData, size_t nLength)
{
    return WriteFully(m_layer, m_nFile, pData, nLength);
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

int CDestinationFile::Commit()
{
    if (m_bInPlace)
        return CommitInPlace();
    int nError = 0;
    if (m_layer.FileSync(m_nFile) != 0)
        nError = errno;
    const int nFile = m_nFile;
    m_nFile = -1;
    if (m_layer.Close(nFile) != 0 && nError == 0)
        nError = errno;
    if (nError == 0 && m_layer.Rename(m_strTemporary.c_str(), m_strTarget.c_str()) != 0)
        nError = errno;
    if (nError != 0) {
        Abandon();
        return nError;
    }
    m_strTemporary.clear();
    m_bCommitted = true;
    SyncFolderOf(m_layer, m_strTarget);
    return 0;
}

void CDestinationFile::Abandon()
{
    if (m_nFile >= 0) {
        m_layer.Close(m_nFile);
        m_nFile = -1;
    }
    if (!m_strTemporary.empty()) {
        m_layer.Unlink(m_strTemporary.c_str());
        m_strTemporary.clear();
    }
}
