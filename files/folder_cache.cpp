/*
 * Keeps folders as numbered nodes in m_nodes and reopens any of them on demand. Open walks up to
 * the nearest ancestor that is open, then opens downwards one name at a time, checking each result
 * against the device and inode recorded for it. Descriptors the cache owns are listed in m_open;
 * when the limit is reached, the node with the smallest m_nClock stamp is closed. Folders from
 * AddOpen keep their descriptor but never enter m_open, so they are neither closed to make room
 * nor closed by the destructor.
 */
#include "files/folder_cache.h"

#include <errno.h>
#include <fcntl.h>

#include <algorithm>
#include <utility>

CFolderCache::CFolderCache(IFileLayer& layer, size_t nMaxOpen, bool bPlacesToo)
    : m_layer(layer), m_nMaxOpen(std::max<size_t>(nMaxOpen, 2)), m_bPlacesToo(bPlacesToo)
{
}

CFolderCache::~CFolderCache()
{
    // Only m_open's nodes are closed; a folder lent through AddOpen is left to its caller.
    for (int nNode : m_open)
        m_layer.Close(m_nodes[static_cast<size_t>(nNode)].nFile);
}

int CFolderCache::AddNode(Node node)
{
    m_nodes.push_back(std::move(node));
    // A node's number is its index. Nodes are removed only by the pop_back in AddPath, so numbers
    // already handed out stay valid.
    return static_cast<int>(m_nodes.size() - 1);
}

int CFolderCache::AddOpen(int nFolder)
{
    Node node;
    node.nFile = nFolder;
    node.bLent = true;
    struct stat status {};
    // If fstat fails, the identity stays unknown and is learned instead when CheckIdentity sees
    // the folder.
    if (m_layer.FileStatus(nFolder, &status) == 0) {
        node.bKnown = true;
        node.nDevice = status.st_dev;
        node.nInode = status.st_ino;
    }
    return AddNode(std::move(node));
}

int CFolderCache::AddPath(const std::string& strPath)
{
    Node node;
    node.strName = strPath;
    const int nNode = AddNode(std::move(node));
    if (Open(nNode) >= 0)
        return nNode;
    const int nError = errno;
    // Open failed before Hold, so this last node is in no m_open entry and is no node's parent.
    // Dropping it keeps numbering dense, and errno is saved first.
    m_nodes.pop_back();
    errno = nError;
    return -1;
}

int CFolderCache::AddChild(int nParent, const std::string& strName, const struct stat& status)
{
    Node node;
    node.nParent = nParent;
    node.strName = strName;
    node.bKnown = true;
    node.nDevice = status.st_dev;
    node.nInode = status.st_ino;
    return AddNode(std::move(node));
}

int CFolderCache::AddChild(int nParent, const std::string& strName)
{
    Node node;
    node.nParent = nParent;
    node.strName = strName;
    return AddNode(std::move(node));
}

int CFolderCache::Open(int nNode)
{
    // The nodes from this one up to the nearest one open, then opened downwards.
    std::vector<int> chain;
    // Example: node 5 in node 3 in node 1, with node 1 open, gives chain [5, 3]; 3 is opened
    // first, then 5.
    for (int nAt = nNode; nAt >= 0 && m_nodes[static_cast<size_t>(nAt)].nFile < 0;
         nAt = m_nodes[static_cast<size_t>(nAt)].nParent)
        chain.push_back(nAt);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // On failure, ancestors opened so far stay held.
        if (OpenOne(*it) < 0)
            return -1;
    }
    Node& node = m_nodes[static_cast<size_t>(nNode)];
    // Stamped even when already open, so a folder just asked for is the last to be closed.
    node.nLastUse = ++m_nClock;
    return node.nFile;
}

int CFolderCache::OpenOne(int nNode)
{
    const int nParent = m_nodes[static_cast<size_t>(nNode)].nParent;
    int nFrom = AT_FDCWD;
    if (nParent >= 0) {
        Node& parent = m_nodes[static_cast<size_t>(nParent)];
        parent.nLastUse = ++m_nClock;  // not the one to close while its child opens
        nFrom = parent.nFile;
    }
    // Only a top folder (no parent) follows links; a name inside a parent is opened with
    // O_NOFOLLOW.
    const int nFile = OpenFolderAt(nFrom, m_nodes[static_cast<size_t>(nNode)].strName, nParent < 0);
    if (nFile < 0)
        return -1;
    // The fresh descriptor is closed and errno is set afterwards, since Close may change it.
    if (const int nError = CheckIdentity(m_nodes[static_cast<size_t>(nNode)], nFile); nError != 0) {
        m_layer.Close(nFile);
        errno = nError;
        return -1;
    }
    Hold(nNode, nFile);
    return nFile;
}

int CFolderCache::OpenFolderAt(int nFrom, const std::string& strName, bool bFollow)
{
    const int nFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (bFollow ? 0 : O_NOFOLLOW);
    const int nFile = m_layer.OpenAt(nFrom, strName.c_str(), nFlags, 0);
    if (nFile >= 0 || errno != EACCES || !m_bPlacesToo)
        return nFile;
    // O_PATH alone would open a link itself: O_NOFOLLOW then gives a
    // descriptor of the link, which O_DIRECTORY refuses (ENOTDIR).
    return m_layer.OpenAt(nFrom, strName.c_str(), O_PATH | (nFlags & ~O_RDONLY), 0);
}

int CFolderCache::CheckIdentity(Node& node, int nFile)
{
    struct stat status {};
    if (m_layer.FileStatus(nFile, &status) != 0)
        return errno;
    if (!node.bKnown) {
        // A node not yet known learns its identity from this first open.
        node.bKnown = true;
        node.nDevice = status.st_dev;
        node.nInode = status.st_ino;
        return 0;
    }
    return status.st_dev == node.nDevice && status.st_ino == node.nInode ? 0 : ESTALE;
}

void CFolderCache::Hold(int nNode, int nFile)
{
    // Makes room before the new descriptor is counted. The parent was just stamped in OpenOne, so
    // another node goes first.
    while (m_open.size() >= m_nMaxOpen)
        CloseLeastRecent();
    Node& node = m_nodes[static_cast<size_t>(nNode)];
    node.nFile = nFile;
    node.nLastUse = ++m_nClock;
    m_open.push_back(nNode);
}

void CFolderCache::CloseLeastRecent()
{
    // Linear scan of m_open, which is never empty here because its size is at least m_nMaxOpen,
    // which is at least 2.
    const auto oldest = std::min_element(m_open.begin(), m_open.end(), [&](int a, int b) {
        return m_nodes[static_cast<size_t>(a)].nLastUse < m_nodes[static_cast<size_t>(b)].nLastUse;
    });
    Node& node = m_nodes[static_cast<size_t>(*oldest)];
    m_layer.Close(node.nFile);
    // -1 marks it closed, so the next Open reopens it through its chain.
    node.nFile = -1;
    m_open.erase(oldest);
}
