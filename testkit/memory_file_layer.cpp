/*
 * Models a POSIX file tree in memory for tests. Nodes are shared pointers held both by their
 * folder's name map and by open descriptors, so a file with no names lives until its last
 * descriptor is erased. Resolve turns a path, taken from the root or from a descriptor's folder,
 * into a Place: the containing folder, the last name, and the node or null. Each layer call takes
 * the mutex, finds its place or descriptor, and on failure sets errno and returns -1. A counter
 * serves as modification time. The bUnflushed flags and m_nUnflushedPlacements record files that
 * were given a name before being synced.
 */
#include "testkit/memory_file_layer.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

namespace {

// One device for the whole model, another for what stands in for /proc.
constexpr dev_t kDevice = 0x4d454d;
// StatusAt reports this device for paths under /proc, so they can be told apart from the rest of
// the model.
constexpr dev_t kProcessDevice = 0x50524f;
// Built at construction only when bDescriptorLinks is set.
constexpr const char* kDescriptorFolder = "/proc/self/fd";

// The parts of a path between its slashes; repeated and trailing slashes make none.
std::vector<std::string> PartsOf(const std::string& strPath)
{
    std::vector<std::string> parts;
    size_t nFrom = 0;
    // The loop runs while nFrom <= size, so the text after the last slash is kept. For "a/b", the
    // find from 2 gives npos, which is clamped to 3, and "b" is pushed. For "/", no part is
    // produced.
    while (nFrom <= strPath.size()) {
        const size_t nSlash = std::min(strPath.find('/', nFrom), strPath.size());
        if (nSlash > nFrom)
            parts.push_back(strPath.substr(nFrom, nSlash - nFrom));
        nFrom = nSlash + 1;
    }
    return parts;
}

bool Readable(int nFlags)
{
    // O_RDWR counts as both readable and writable.
    return (nFlags & O_ACCMODE) != O_WRONLY;
}

bool Writable(int nFlags)
{
    return (nFlags & O_ACCMODE) != O_RDONLY;
}

bool PlaceOnly(int nFlags)
{
    return (nFlags & O_PATH) == O_PATH;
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
    // The root's count is set by hand because no entry names it. Its parent is empty, so ".." at
    // the root stays at the root.
    m_root = NewNode(true, 0755);
    m_root->nLinks = 1;
    if (m_options.bDescriptorLinks) {
        // Each path is resolved from the root in this order, so every parent exists before its
        // child.
        for (const char* pszFolder : {"/proc", "/proc/self", kDescriptorFolder})
            MakeFolder(pszFolder, 0555);
    }
}

CMemoryFileLayer::NodePtr CMemoryFileLayer::NewNode(bool bFolder, mode_t nMode)
{
    auto node = std::make_shared<Node>();
    node->bFolder = bFolder;
    // Only permission, setuid, setgid and sticky bits are kept. The group takes the user's id
    // number.
    node->nMode = nMode & 07777;
    node->nOwner = m_options.nUser;
    node->nGroup = m_options.nUser;
    node->nInode = m_nNextInode++;
    Touch(*node);
    return node;
}

void CMemoryFileLayer::Touch(Node& node)
{
    // Each change moves the clock by one, so a later change always reads as a later st_mtim, one
    // nanosecond apart.
    m_nClock += 1;
    node.nChanged = m_nClock;
}

CMemoryFileLayer::NodePtr CMemoryFileLayer::StartOf(int nFolder, const std::string& strPath) const
{
    // Absolute paths ignore nFolder. AT_FDCWD also starts at the root, as there is no separate
    // working folder.
    if (!strPath.empty() && strPath.front() == '/')
        return m_root;
    if (nFolder == AT_FDCWD)
        return m_root;
    // This reads the map directly, so an O_PATH descriptor of a folder is a valid start.
    const auto found = m_descriptors.find(nFolder);
    if (found == m_descriptors.end()) {
        errno = EBADF;
        return nullptr;
    }
    if (!found->second->node->bFolder) {
        errno = ENOTDIR;
        return nullptr;
    }
    return found->second->node;
}

CMemoryFileLayer::NodePtr CMemoryFileLayer::Step(const NodePtr& folder, const std::string& strPart)
{
    if (strPart == ".")
        return folder;
    if (strPart == "..") {
        // The parent is a weak pointer. If it has expired, or at the root, ".." stays in the same
        // folder.
        const NodePtr parent = folder->parent.lock();
        return parent ? parent : folder;
    }
    const auto found = folder->entries.find(strPart);
    return found == folder->entries.end() ? nullptr : found->second;
}

bool CMemoryFileLayer::Resolve(int nFolder, const std::string& strPath, Place& place) const
{
    if (strPath.empty()) {
        errno = ENOENT;
        return false;
    }
    NodePtr folder = StartOf(nFolder, strPath);
    if (!folder)
        return false;
    const std::vector<std::string> parts = PartsOf(strPath);
    if (parts.empty()) {  // "/" itself
        place = Place{folder, ".", folder};
        return true;
    }
    // Every part but the last must exist and be a folder. The last may be missing, which leaves
    // place.node null for callers that create it. For "a/b/c", the place is (b, "c", c or null).
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
        folder = Step(folder, parts[k]);
        if (!folder || !folder->bFolder) {
            errno = folder ? ENOTDIR : ENOENT;
            return false;
        }
    }
    place = Place{folder, parts.back(), Step(folder, parts.back())};
    return true;
}

void CMemoryFileLayer::PutName(const Place& place, const NodePtr& node)
{
    // Callers must drop an existing entry first, because the map assignment replaces it without
    // lowering its count.
    node->nLinks += 1;
    // Only folders record a parent, which ".." and Within walk. Files keep none, so one file can
    // have names in several folders.
    if (node->bFolder)
        node->parent = place.folder;
    place.folder->entries[place.strName] = node;
}

void CMemoryFileLayer::DropName(const Place& place)
{
    // The name must already be in the folder, since found is used without a check.
    const auto found = place.folder->entries.find(place.strName);
    found->second->nLinks -= 1;
    place.folder->entries.erase(found);
}

bool CMemoryFileLayer::Within(const NodePtr& folder, const NodePtr& node)
{
    // Walks from folder up to the root. It is true when node is folder itself or one of its
    // ancestors.
    for (NodePtr at = folder; at; at = at->parent.lock()) {
        if (at == node)
            return true;
    }
    return false;
}

int CMemoryFileLayer::NewDescriptor(const NodePtr& node, int nFlags)
{
    auto open = std::make_shared<OpenFile>();
    open->node = node;
    open->nFlags = nFlags;
    // Numbers are never reused, so a number used after Close gives EBADF.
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

CMemoryFileLayer::OpenFilePtr CMemoryFileLayer::DataDescriptor(int nFile) const
{
    OpenFilePtr open = Descriptor(nFile);
    // O_PATH descriptors are refused for data calls. FileStatus, LinkFileAt and ListFolder use
    // Descriptor and accept them.
    if (open && PlaceOnly(open->nFlags)) {
        errno = EBADF;
        return nullptr;
    }
    return open;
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
    // Blocks are counted in 512-byte units rounded up: 513 bytes give 2.
    pStatus->st_blocks = static_cast<blkcnt_t>((node.data.size() + 511) / 512);
    // The counter is split into seconds and nanoseconds: 1'500'000'000 gives 1 s and 500'000'000
    // ns.
    pStatus->st_mtim.tv_sec = static_cast<time_t>(node.nChanged / 1'000'000'000);
    pStatus->st_mtim.tv_nsec = static_cast<long>(node.nChanged % 1'000'000'000);
}

// --- setting up and looking in ---------------------------------------------------

void CMemoryFileLayer::MakeFolder(const std::string& strPath, mode_t nMode)
{
    const std::lock_guard lock(m_mutex);
    Place place;
    // A missing parent makes this do nothing. Whatever already had the name is replaced, even a
    // folder with entries.
    if (!Resolve(AT_FDCWD, strPath, place))
        return;
    if (place.node)
        DropName(place);
    PutName(place, NewNode(true, nMode));
}

void CMemoryFileLayer::PutFile(const std::string& strPath, const std::vector<unsigned char>& contents, mode_t nMode,
                               uid_t nOwner, gid_t nGroup)
{
    const std::lock_guard lock(m_mutex);
    Place place;
    if (!Resolve(AT_FDCWD, strPath, place))
        return;
    // Owner and group come from the arguments, not the options. The mode is not masked by the
    // umask, unlike files made by OpenAt.
    NodePtr file = NewNode(false, nMode);
    file->data = contents;
    file->nOwner = nOwner;
    file->nGroup = nGroup;
    if (place.node)
        DropName(place);
    PutName(place, file);
}

bool CMemoryFileLayer::GetFile(const std::string& strPath, std::vector<unsigned char>& contents,
                               struct stat& status) const
{
    const std::lock_guard lock(m_mutex);
    Place place;
    if (!Resolve(AT_FDCWD, strPath, place) || !place.node || place.node->bFolder)
        return false;
    contents = place.node->data;
    FillStatus(*place.node, &status);
    return true;
}

std::vector<std::string> CMemoryFileLayer::Entries(const std::string& strFolder) const
{
    const std::lock_guard lock(m_mutex);
    Place place;
    std::vector<std::string> names;
    if (!Resolve(AT_FDCWD, strFolder, place) || !place.node || !place.node->bFolder)
        return names;
    for (const auto& entry : place.node->entries)
        names.push_back(entry.first);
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
    // Counting by address means a file with two names counts once. The descriptor pass adds files
    // that have no name but are still open.
    std::set<const Node*> files;
    const std::function<void(const Node&)> collect = [&](const Node& folder) {
        for (const auto& entry : folder.entries) {
            if (entry.second->bFolder)
                collect(*entry.second);
            else
                files.insert(entry.second.get());
        }
    };
    collect(*m_root);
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

int CMemoryFileLayer::OpenAt(int nFolder, const char* pszPath, int nFlags, mode_t nMode)
{
    // The lock is taken only here; OpenUnnamed and OpenNamed run with it held.
    const std::lock_guard lock(m_mutex);
    // O_TMPFILE carries O_DIRECTORY's bit, so it is told apart first.
    if ((nFlags & O_TMPFILE) == O_TMPFILE)
        return OpenUnnamed(nFolder, pszPath, nFlags, nMode);
    return OpenNamed(nFolder, pszPath, nFlags, nMode);
}

int CMemoryFileLayer::OpenUnnamed(int nFolder, const std::string& strFolder, int nFlags, mode_t nMode)
{
    if (!m_options.bUnnamedFiles)
        return Fail(EOPNOTSUPP);
    Place place;
    if (!Resolve(nFolder, strFolder, place))
        return -1;
    if (!place.node)
        return Fail(ENOENT);
    if (!place.node->bFolder)
        return Fail(ENOTDIR);
    // An unnamed file must be opened for writing, else EINVAL.
    if (!Writable(nFlags))
        return Fail(EINVAL);
    // nLinks stays 0, and bUnnamedKind lets LinkFileAt name the file later. Stripping O_TMPFILE
    // also clears its O_DIRECTORY bit from the stored flags.
    NodePtr file = NewNode(false, nMode & ~m_options.nUmask);
    file->bUnnamedKind = true;
    return NewDescriptor(file, nFlags & ~O_TMPFILE);
}

int CMemoryFileLayer::OpenNamed(int nFolder, const std::string& strPath, int nFlags, mode_t nMode)
{
    Place place;
    if (!Resolve(nFolder, strPath, place))
        return -1;
    NodePtr node = place.node;
    if (PlaceOnly(nFlags)) {
        // As the system does: every other flag but these is ignored.
        if (!node)
            return Fail(ENOENT);
        if ((nFlags & O_DIRECTORY) != 0 && !node->bFolder)
            return Fail(ENOTDIR);
        // Only these three flags are stored. O_CREAT is ignored, so a missing name fails with
        // ENOENT.
        return NewDescriptor(node, nFlags & (O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (node) {
        if ((nFlags & O_CREAT) != 0 && (nFlags & O_EXCL) != 0)
            return Fail(EEXIST);
        if ((nFlags & O_DIRECTORY) != 0 && !node->bFolder)
            return Fail(ENOTDIR);
        if (node->bFolder && Writable(nFlags))
            return Fail(EISDIR);
        // An already empty file is left alone, so its time and flush state do not change.
        if ((nFlags & O_TRUNC) != 0 && Writable(nFlags) && !node->data.empty()) {
            node->data.clear();
            node->bUnflushed = true;
            Touch(*node);
        }
        return NewDescriptor(node, nFlags);
    }
    if ((nFlags & O_CREAT) == 0)
        return Fail(ENOENT);
    // O_CREAT with O_DIRECTORY on a missing name gives EINVAL.
    if ((nFlags & O_DIRECTORY) != 0)
        return Fail(EINVAL);
    // With a mode of 0666 and a umask of 022, the new file gets 0644.
    node = NewNode(false, nMode & ~m_options.nUmask);
    PutName(place, node);
    return NewDescriptor(node, nFlags);
}

ssize_t CMemoryFileLayer::Read(int nFile, void* pBuffer, size_t nLength)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = DataDescriptor(nFile);
    if (!open)
        return -1;
    if (!Readable(open->nFlags))
        return Fail(EBADF);
    if (open->node->bFolder)
        return Fail(EISDIR);
    const std::vector<unsigned char>& data = open->node->data;
    // At or past the end, including after a seek beyond it, the read returns 0.
    if (open->nOffset >= static_cast<off_t>(data.size()))
        return 0;
    // For a 10-byte file at offset 6, a request for 8 bytes copies 4.
    const size_t nCount = std::min(nLength, data.size() - static_cast<size_t>(open->nOffset));
    std::memcpy(pBuffer, data.data() + open->nOffset, nCount);
    open->nOffset += static_cast<off_t>(nCount);
    return static_cast<ssize_t>(nCount);
}

ssize_t CMemoryFileLayer::Write(int nFile, const void* pBuffer, size_t nLength)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = DataDescriptor(nFile);
    if (!open)
        return -1;
    if (!Writable(open->nFlags) || open->node->bFolder)
        return Fail(EBADF);
    Node& node = *open->node;
    // O_APPEND moves the offset to the end before each write.
    if ((open->nFlags & O_APPEND) != 0)
        open->nOffset = static_cast<off_t>(node.data.size());
    // A gap is filled with zeros: a 3-byte file written 2 bytes at offset 5 becomes 7 bytes long,
    // with bytes 3 and 4 zero. Every write takes its whole length.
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
    const OpenFilePtr open = DataDescriptor(nFile);
    if (!open)
        return -1;
    off_t nBase = 0;
    switch (nWhence) {
    case SEEK_SET: break;
    case SEEK_CUR: nBase = open->nOffset; break;
    case SEEK_END: nBase = static_cast<off_t>(open->node->data.size()); break;
    default: return Fail(EINVAL);
    }
    // The offset may pass the end but never go below zero: SEEK_CUR with -5 from offset 4 gives
    // EINVAL.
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
    const OpenFilePtr open = DataDescriptor(nFile);
    if (!open)
        return -1;
    // Only this node's flag is cleared. m_nUnflushedPlacements records past namings and keeps its
    // value.
    open->node->bUnflushed = false;
    return 0;
}

int CMemoryFileLayer::SyncFileSystem(int nFile)
{
    const std::lock_guard lock(m_mutex);
    if (!DataDescriptor(nFile))
        return -1;
    // Every named node and every open node is marked flushed. The descriptor only has to be a data
    // descriptor.
    FlushAll(m_root);
    for (const auto& [nDescriptor, open] : m_descriptors)
        open->node->bUnflushed = false;
    return 0;
}

void CMemoryFileLayer::FlushAll(const NodePtr& folder)
{
    for (const auto& [strName, node] : folder->entries) {
        node->bUnflushed = false;
        if (node->bFolder)
            FlushAll(node);
    }
}

int CMemoryFileLayer::StartWriteback(int nFile, off_t, off_t)
{
    const std::lock_guard lock(m_mutex);
    // There is nothing to write back; this only checks the descriptor.
    return DataDescriptor(nFile) ? 0 : -1;
}

int CMemoryFileLayer::FileChmod(int nFile, mode_t nMode)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = DataDescriptor(nFile);
    if (!open)
        return -1;
    // The node is not touched, so its time does not change.
    open->node->nMode = nMode & 07777;
    return 0;
}

int CMemoryFileLayer::FileChown(int nFile, uid_t nOwner, gid_t nGroup)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = DataDescriptor(nFile);
    if (!open)
        return -1;
    // An id of -1 leaves that field unchanged.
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
    // Flags that only matter at open time are left out of the answer; the access mode and O_APPEND
    // remain.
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
    // O_WRONLY|O_APPEND set to O_NONBLOCK becomes O_WRONLY|O_NONBLOCK.
    open->nFlags = (open->nFlags & ~kChangeable) | (nFlags & kChangeable);
    return 0;
}

int CMemoryFileLayer::Duplicate(int nFile)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = Descriptor(nFile);
    if (!open)
        return -1;
    // The copy shares the same OpenFile, so both numbers share one offset and one set of flags,
    // and closing one leaves the other open.
    const int nCopy = m_nNextDescriptor++;
    m_descriptors[nCopy] = open;
    return nCopy;
}

int CMemoryFileLayer::LinkFileAt(int nFile, int nFolder, const char* pszTo)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = Descriptor(nFile);
    if (!open)
        return -1;
    // The same option that builds the /proc folders governs whether a descriptor can be linked.
    if (!m_options.bDescriptorLinks)
        return Fail(ENOENT);
    Node& node = *open->node;
    if (node.bFolder)
        return Fail(EPERM);
    // A file whose names are all gone can be named again only if it was made nameless.
    if (node.nLinks == 0 && !node.bUnnamedKind)
        return Fail(ENOENT);
    Place place;
    if (!Resolve(nFolder, pszTo, place))
        return -1;
    if (place.node)
        return Fail(EEXIST);
    // Naming a file that has unflushed data counts as an unflushed placement, which a test reads
    // through UnflushedPlacements.
    if (node.bUnflushed)
        m_nUnflushedPlacements += 1;
    PutName(place, open->node);
    return 0;
}

int CMemoryFileLayer::Close(int nFile)
{
    const std::lock_guard lock(m_mutex);
    // The last descriptor of a file without a name takes the file with it.
    return m_descriptors.erase(nFile) == 1 ? 0 : Fail(EBADF);
}

int CMemoryFileLayer::StatusAt(int nFolder, const char* pszPath, struct stat* pStatus, int)
{
    // Nothing here is a symbolic link: followed or not, the answer is the same.
    const std::lock_guard lock(m_mutex);
    Place place;
    if (!Resolve(nFolder, pszPath, place))
        return -1;
    if (!place.node)
        return Fail(ENOENT);
    FillStatus(*place.node, pStatus);
    // Only paths given absolutely, or relative to AT_FDCWD, that begin with "/proc" report
    // kProcessDevice.
    if ((pszPath[0] == '/' || nFolder == AT_FDCWD) && std::strncmp(pszPath, "/proc", 5) == 0)
        pStatus->st_dev = kProcessDevice;
    return 0;
}

ssize_t CMemoryFileLayer::ReadLinkAt(int nFolder, const char* pszPath, char*, size_t)
{
    const std::lock_guard lock(m_mutex);
    Place place;
    if (!Resolve(nFolder, pszPath, place))
        return -1;
    // Nothing is a link, so an existing name gives EINVAL, a missing one gives ENOENT, and the
    // buffer is untouched.
    return Fail(place.node ? EINVAL : ENOENT);
}

int CMemoryFileLayer::AccessAt(int nFolder, const char* pszPath, int)
{
    const std::lock_guard lock(m_mutex);
    Place place;
    if (!Resolve(nFolder, pszPath, place))
        return -1;
    // The mode is ignored; only existence is checked.
    return place.node ? 0 : Fail(ENOENT);
}

int CMemoryFileLayer::RenameAt(int nFromFolder, const char* pszFrom, int nToFolder, const char* pszTo, unsigned nFlags)
{
    const std::lock_guard lock(m_mutex);
    // RENAME_NOREPLACE is the only flag accepted.
    if ((nFlags & ~static_cast<unsigned>(RENAME_NOREPLACE)) != 0)
        return Fail(EINVAL);
    Place from;
    Place to;
    if (!Resolve(nFromFolder, pszFrom, from) || !Resolve(nToFolder, pszTo, to))
        return -1;
    const NodePtr node = from.node;
    if (!node)
        return Fail(ENOENT);
    const NodePtr replaced = to.node;
    if (replaced && (nFlags & RENAME_NOREPLACE) != 0)
        return Fail(EEXIST);
    // Renaming onto the same node, even through another of its names, does nothing and both names
    // stay.
    if (replaced == node)
        return 0;
    // A folder cannot move into itself or below it: Within walks up from the destination folder
    // and meets the node.
    if (node->bFolder && Within(to.folder, node))
        return Fail(EINVAL);
    if (replaced && replaced->bFolder != node->bFolder)
        return Fail(replaced->bFolder ? EISDIR : ENOTDIR);
    if (replaced && !replaced->entries.empty())
        return Fail(ENOTEMPTY);
    if (node->bUnflushed)
        m_nUnflushedPlacements += 1;
    // The destination entry is dropped before PutName assigns it, so the replaced node's count
    // falls by one and the moved node's count ends where it began.
    if (replaced)
        DropName(to);
    DropName(from);
    PutName(to, node);
    return 0;
}

int CMemoryFileLayer::UnlinkAt(int nFolder, const char* pszPath)
{
    const std::lock_guard lock(m_mutex);
    Place place;
    if (!Resolve(nFolder, pszPath, place))
        return -1;
    if (!place.node)
        return Fail(ENOENT);
    // Folders cannot be removed here. A file stays alive while a descriptor still holds it.
    if (place.node->bFolder)
        return Fail(EISDIR);
    DropName(place);
    return 0;
}

int CMemoryFileLayer::MakeFolderAt(int nFolder, const char* pszPath, mode_t nMode)
{
    const std::lock_guard lock(m_mutex);
    Place place;
    if (!Resolve(nFolder, pszPath, place))
        return -1;
    // Any existing name, whether file or folder, gives EEXIST.
    if (place.node)
        return Fail(EEXIST);
    PutName(place, NewNode(true, nMode & ~m_options.nUmask));
    return 0;
}

int CMemoryFileLayer::ListFolder(int nFolder, std::vector<std::string>& names)
{
    const std::lock_guard lock(m_mutex);
    const OpenFilePtr open = Descriptor(nFolder);
    if (!open)
        return -1;
    if (!open->node->bFolder)
        return Fail(ENOTDIR);
    names.clear();
    // The names come out sorted in map order. O_PATH folder descriptors are accepted.
    for (const auto& entry : open->node->entries)
        names.push_back(entry.first);
    return 0;
}
