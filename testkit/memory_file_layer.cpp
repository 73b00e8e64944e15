#include "testkit/memory_file_layer.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// One device for the whole model, another for what stands in for /proc.
constexpr dev_t kDevice = 0x4d454d;
constexpr dev_t kProcessDevice = 0x50524f;
constexpr const char* kDescriptorFolder = "/proc/self/fd";

// Repeated and trailing slashes go: "/mem//a/" is "/mem/a", as the system sees it.
std::string Normalised(const std::string& strPath)
{
    // Most paths come as they should be.
    if (strPath.find("//") == std::string::npos && (strPath.size() < 2 || strPath.back() != '/'))
        return strPath;
    std::string strResult;
    for (char c : strPath) {
        if (c == '/' && !strResult.empty() && strResult.back() == '/')
            continue;
        strResult += c;
    }
    if (strResult.size() > 1 && strResult.back() == '/')
        strResult.pop_back();
    return strResult;
}

std::string ParentOf(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos)
        return {};
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

bool Readable(int nFlags)
{
    return (nFlags & O_ACCMODE) != O_WRONLY;
}

bool Writable(int nFlags)
{
    return (nFlags & O_ACCMODE) != O_RDONLY;
}

int Fail(int nError)
{
    errno = nError;
    return -1;
}

}  // namespace

CMemoryFileLayer::CMemoryFileLayer() : CMemoryFileLayer(Options{})
{
}

CMemoryFileLayer::CMemoryFileLayer(const Options& options) : m_options(options)
{
    m_names["/"] = NewNode(true, 0755);
    m_names["/"]->nLinks = 1;
    if (m_options.bDescriptorLinks) {
        for (const char* pszFolder : {"/proc", "/proc/self", kDescriptorFolder})
            MakeFolder(pszFolder, 0555);
    }
}

CMemoryFileLayer::NodePtr CMemoryFileLayer::NewNode(bool bFolder, mode_t nMode)
{
    auto node = std::make_shared<Node>();
    node->bFolder = bFolder;
    node->nMode = nMode & 07777;
    node->nOwner = m_options.nUser;
    node->nGroup = m_options.nUser;
    node->nInode = m_nNextInode++;
    Touch(*node);
    return node;
}

void CMemoryFileLayer::Touch(Node& node)
{
    m_nClock += 1;
    node.nChanged = m_nClock;
}

CMemoryFileLayer::NodePtr CMemoryFileLayer::Find(const std::string& strPath) const
{
    const auto found = m_names.find(Normalised(strPath));
    return found == m_names.end() ? nullptr : found->second;
}

int CMemoryFileLayer::MissingError(const std::string& strPath) const
{
    const NodePtr parent = Find(ParentOf(Normalised(strPath)));
    return parent && !parent->bFolder ? ENOTDIR : ENOENT;
}

CMemoryFileLayer::NodePtr CMemoryFileLayer::ParentFolder(const std::string& strPath) const
{
    NodePtr folder = Find(ParentOf(Normalised(strPath)));
    if (!folder) {
        errno = ENOENT;
        return nullptr;
    }
    if (!folder->bFolder) {
        errno = ENOTDIR;
        return nullptr;
    }
    return folder;
}

void CMemoryFileLayer::DropName(const std::string& strPath)
{
    const auto found = m_names.find(strPath);
    found->second->nLinks -= 1;
    m_names.erase(found);
}

int CMemoryFileLayer::NewDescriptor(const NodePtr& node, int nFlags)
{
    auto open = std::make_shared<OpenFile>();
    open->node = node;
    open->nFlags = nFlags;
    const int nFile = m_nNextDescriptor++;
    m_descriptors[nFile] = open;
    return nFile;
}

CMemoryFileLayer::OpenFilePtr CMemoryFileLayer::Descriptor(int nFile) const
{
    const auto found = m_descriptors.find(nFile);
    if (found == m_descriptors.end()) {
        errno = EBADF;
        return nullptr;
    }
    return found->second;
}

void CMemoryFileLayer::FillStatus(const Node& node, struct stat* pStatus) const
{
    std::memset(pStatus, 0, sizeof *pStatus);
    pStatus->st_dev = kDevice;
    pStatus->st_ino = node.nInode;
    pStatus->st_mode = (node.bFolder ? S_IFDIR : S_IFREG) | node.nMode;
    pStatus->st_nlink = static_cast<nlink_t>(node.nLinks);
    pStatus->st_uid = node.nOwner;
    pStatus->st_gid = node.nGroup;
    pStatus->st_size = static_cast<off_t>(node.data.size());
    pStatus->st_blksize = 4096;
    pStatus->st_blocks = static_cast<blkcnt_t>((node.data.size() + 511) / 512);
    pStatus->st_mtim.tv_sec = static_cast<time_t>(node.nChanged / 1'000'000'000);
    pStatus->st_mtim.tv_nsec = static_cast<long>(node.nChanged % 1'000'000'000);
}

// --- setting up and looking in ---------------------------------------------------

void CMemoryFileLayer::MakeFolder(const std::string& strPath, mode_t nMode)
{
    const std::lock_guard lock(m_mutex);
    NodePtr folder = NewNode(true, nMode);
    folder->nLinks = 1;
    m_names[Normalised(strPath)] = folder;
}

void CMemoryFileLayer::PutFile(const std::string& strPath, const std::vector<unsigned char>& contents, mode_t nMode,
                               uid_t nOwner, gid_t nGroup)
{
    const std::lock_guard lock(m_mutex);
    NodePtr file = NewNode(false, nMode);
    file->data = contents;
    file->nOwner = nOwner;
    file->nGroup = nGroup;
    file->nLinks = 1;
    m_names[Normalised(strPath)] = file;
}

bool CMemoryFileLayer::GetFile(const std::string& strPath, std::vector<unsigned char>& contents,
                               struct stat& status) const
{
    const std::lock_guard lock(m_mutex);
    const NodePtr file = Find(strPath);
    if (!file || file->bFolder)
        return false;
    contents = file->data;
    FillStatus(*file, &status);
    return true;
}

std::vector<std::string> CMemoryFileLayer::Entries(const std::string& strFolder) const
{
    const std::lock_guard lock(m_mutex);
    const std::string strPrefix = Normalised(strFolder) == "/" ? "/" : Normalised(strFolder) + "/";
    std::vector<std::string> names;
    for (const auto& [strPath, node] : m_names) {
        if (strPath.size() > strPrefix.size() && strPath.compare(0, strPrefix.size(), strPrefix) == 0 &&
            strPath.find('/', strPrefix.size()) == std::string::npos)
            names.push_back(strPath.substr(strPrefix.size()));
    }
    return names;  // the map keeps them sorted
}

size_t CMemoryFileLayer::OpenDescriptors() const
{
    const std::lock_guard lock(m_mutex);
    return m_descriptors.size();
}

size_t CMemoryFileLayer::RegularFiles() const
{
    const std::lock_guard lock(m_mutex);
    std::set<const Node*> files;
    for (const auto& entry : m_names) {
        if (!entry.second->bFolder)
            files.insert(entry.second.get());
    }
    for (const auto& entry : m_descriptors) {
        if (!entry.second->node->bFolder)
            files.insert(entry.second->node.get());
    }
    return files.size();
}

int CMemoryFileLayer::UnflushedPlacements() const
{
    const std::lock_guard lock(m_mutex);
    return m_nUnflushedPlacements;
}

// --- the calls of the file layer -----------------------------------------------------

int CMemoryFileLayer::Open(const char* pszPath, int nFlags, mode_t nMode)
{
    const std::lock_guard lock(m_mutex);
    // O_TMPFILE carries O_DIRECTORY's bit, so it is told apart first.
    if ((nFlags & O_TMPFILE) == O_TMPFILE)
        return OpenUnnamed(pszPath, nFlags, nMode);
    return OpenNamed(pszPath, nFlags, nMode);
}

int CMemoryFileLayer::OpenUnnamed(const std::string& strFolder, int nFlags, mode_t nMode)
{
    if (!m_options.bUnnamedFiles)
        return Fail(EOPNOTSUPP);
    const NodePtr folder = Find(strFolder);
    if (!folder)
        return Fail(MissingError(strFolder));
    if (!folder->bFolder)
        return Fail(ENOTDIR);
    if (!Writable(nFlags))
        return Fail(EINVAL);
    NodePtr file = NewNode(false, nMode & ~m_options.nUmask);
    file->bUnnamedKind = true;
    return NewDescriptor(file, nFlags & ~O_TMPFILE);
}

int CMemoryFileLayer::OpenNamed(const std::string& strPath, int nFlags, mode_t nMode)
{
    NodePtr node = Find(strPath);
    if (node) {
        if ((nFlags & O_CREAT) != 0 && (nFlags & O_EXCL) != 0)
            return Fail(EEXIST);
        if ((nFlags & O_DIRECTORY) != 0 && !node->bFolder)
            return Fail(ENOTDIR);
        if (node->bFolder && Writable(nFlags))
            return Fail(EISDIR);
        if ((nFlags & O_TRUNC) != 0 && Writable(nFlags) && !node->data.empty()) {
            node->data.clear();
            node->bUnflushed = true;
            Touch(*node);
        }
        return NewDescriptor(node, nFlags);
    }
    if ((nFlags & O_CREAT) == 0)
        return Fail(MissingError(strPath));
    if ((nFlags & O_DIRECTORY) != 0)
        return Fail(EINVAL);
    if (!ParentFolder(strPath))
        return -1;
    node = NewNode(false, nMode & ~m_options.nUmask);
    node->nLinks = 1;
    m_names[Normalised(strPath)] = node;
    return NewDescriptor(node, nFlags);
}

ssize_t CMemoryFileLayer::Read(int nFile, void* pBuffer, size_t nLength)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = Descriptor(nFile);
    if (!open)
        return -1;
    if (!Readable(open->nFlags))
        return Fail(EBADF);
    if (open->node->bFolder)
        return Fail(EISDIR);
    const std::vector<unsigned char>& data = open->node->data;
    if (open->nOffset >= static_cast<off_t>(data.size()))
        return 0;
    const size_t nCount = std::min(nLength, data.size() - static_cast<size_t>(open->nOffset));
    std::memcpy(pBuffer, data.data() + open->nOffset, nCount);
    open->nOffset += static_cast<off_t>(nCount);
    return static_cast<ssize_t>(nCount);
}

ssize_t CMemoryFileLayer::Write(int nFile, const void* pBuffer, size_t nLength)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = Descriptor(nFile);
    if (!open)
        return -1;
    if (!Writable(open->nFlags) || open->node->bFolder)
        return Fail(EBADF);
    Node& node = *open->node;
    if ((open->nFlags & O_APPEND) != 0)
        open->nOffset = static_cast<off_t>(node.data.size());
    const size_t nEnd = static_cast<size_t>(open->nOffset) + nLength;
    if (node.data.size() < nEnd)
        node.data.resize(nEnd, 0);
    std::memcpy(node.data.data() + open->nOffset, pBuffer, nLength);
    open->nOffset = static_cast<off_t>(nEnd);
    node.bUnflushed = true;
    Touch(node);
    return static_cast<ssize_t>(nLength);
}

off_t CMemoryFileLayer::Seek(int nFile, off_t nOffset, int nWhence)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = Descriptor(nFile);
    if (!open)
        return -1;
    off_t nBase = 0;
    switch (nWhence) {
    case SEEK_SET: break;
    case SEEK_CUR: nBase = open->nOffset; break;
    case SEEK_END: nBase = static_cast<off_t>(open->node->data.size()); break;
    default: return Fail(EINVAL);
    }
    if (nOffset < -nBase)
        return Fail(EINVAL);
    open->nOffset = nBase + nOffset;
    return open->nOffset;
}

int CMemoryFileLayer::FileStatus(int nFile, struct stat* pStatus)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = Descriptor(nFile);
    if (!open)
        return -1;
    FillStatus(*open->node, pStatus);
    return 0;
}

int CMemoryFileLayer::FileSync(int nFile)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = Descriptor(nFile);
    if (!open)
        return -1;
    open->node->bUnflushed = false;
    return 0;
}

int CMemoryFileLayer::StartWriteback(int nFile, off_t, off_t)
{
    const std::lock_guard lock(m_mutex);
    return Descriptor(nFile) ? 0 : -1;
}

int CMemoryFileLayer::FileChmod(int nFile, mode_t nMode)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = Descriptor(nFile);
    if (!open)
        return -1;
    open->node->nMode = nMode & 07777;
    return 0;
}

int CMemoryFileLayer::FileChown(int nFile, uid_t nOwner, gid_t nGroup)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = Descriptor(nFile);
    if (!open)
        return -1;
    if (nOwner != static_cast<uid_t>(-1))
        open->node->nOwner = nOwner;
    if (nGroup != static_cast<gid_t>(-1))
        open->node->nGroup = nGroup;
    return 0;
}

int CMemoryFileLayer::GetStatusFlags(int nFile)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = Descriptor(nFile);
    return open ? open->nFlags & ~(O_CREAT | O_EXCL | O_TRUNC | O_NOCTTY | O_CLOEXEC) : -1;
}

int CMemoryFileLayer::SetStatusFlags(int nFile, int nFlags)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = Descriptor(nFile);
    if (!open)
        return -1;
    // As F_SETFL: only these may change.
    constexpr int kChangeable = O_APPEND | O_NONBLOCK;
    open->nFlags = (open->nFlags & ~kChangeable) | (nFlags & kChangeable);
    return 0;
}

int CMemoryFileLayer::Duplicate(int nFile)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = Descriptor(nFile);
    if (!open)
        return -1;
    const int nCopy = m_nNextDescriptor++;
    m_descriptors[nCopy] = open;
    return nCopy;
}

int CMemoryFileLayer::LinkFile(int nFile, const char* pszTo)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = Descriptor(nFile);
    if (!open)
        return -1;
    if (!m_options.bDescriptorLinks)
        return Fail(ENOENT);
    Node& node = *open->node;
    if (node.bFolder)
        return Fail(EPERM);
    // A file whose names are all gone can be named again only if it was made nameless.
    if (node.nLinks == 0 && !node.bUnnamedKind)
        return Fail(ENOENT);
    if (Find(pszTo))
        return Fail(EEXIST);
    if (!ParentFolder(pszTo))
        return -1;
    if (node.bUnflushed)
        m_nUnflushedPlacements += 1;
    node.nLinks += 1;
    m_names[Normalised(pszTo)] = open->node;
    return 0;
}

int CMemoryFileLayer::Close(int nFile)
{
    const std::lock_guard lock(m_mutex);
    // The last descriptor of a file without a name takes the file with it.
    return m_descriptors.erase(nFile) == 1 ? 0 : Fail(EBADF);
}

int CMemoryFileLayer::PathStatus(const char* pszPath, struct stat* pStatus)
{
    const std::lock_guard lock(m_mutex);
    const NodePtr node = Find(pszPath);
    if (!node)
        return Fail(MissingError(pszPath));
    FillStatus(*node, pStatus);
    if (std::strncmp(pszPath, "/proc", 5) == 0)
        pStatus->st_dev = kProcessDevice;
    return 0;
}

int CMemoryFileLayer::LinkStatus(const char* pszPath, struct stat* pStatus)
{
    // Nothing here is a symbolic link.
    return PathStatus(pszPath, pStatus);
}

ssize_t CMemoryFileLayer::ReadLink(const char* pszPath, char*, size_t)
{
    const std::lock_guard lock(m_mutex);
    return Fail(Find(pszPath) ? EINVAL : MissingError(pszPath));
}

int CMemoryFileLayer::Access(const char* pszPath, int)
{
    const std::lock_guard lock(m_mutex);
    return Find(pszPath) ? 0 : Fail(MissingError(pszPath));
}

int CMemoryFileLayer::Rename(const char* pszFrom, const char* pszTo)
{
    return MoveName(pszFrom, pszTo, true);
}

int CMemoryFileLayer::RenameNoReplace(const char* pszFrom, const char* pszTo)
{
    return MoveName(pszFrom, pszTo, false);
}

int CMemoryFileLayer::MoveName(const char* pszFrom, const char* pszTo, bool bMayReplace)
{
    const std::lock_guard lock(m_mutex);
    const std::string strFrom = Normalised(pszFrom);
    const std::string strTo = Normalised(pszTo);
    const NodePtr node = Find(strFrom);
    if (!node)
        return Fail(MissingError(strFrom));
    if (!ParentFolder(strTo))
        return -1;
    const NodePtr replaced = Find(strTo);
    if (replaced && !bMayReplace)
        return Fail(EEXIST);
    if (replaced == node)
        return 0;
    if (replaced && replaced->bFolder != node->bFolder)
        return Fail(replaced->bFolder ? EISDIR : ENOTDIR);
    if (node->bUnflushed)
        m_nUnflushedPlacements += 1;
    if (replaced)
        DropName(strTo);
    m_names[strTo] = node;
    m_names.erase(strFrom);
    return 0;
}

int CMemoryFileLayer::Unlink(const char* pszPath)
{
    const std::lock_guard lock(m_mutex);
    const std::string strPath = Normalised(pszPath);
    const NodePtr node = Find(strPath);
    if (!node)
        return Fail(MissingError(strPath));
    if (node->bFolder)
        return Fail(EISDIR);
    DropName(strPath);
    return 0;
}
