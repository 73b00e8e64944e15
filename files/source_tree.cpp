/*
 * Walks a folder tree depth first, appending one TreeEntry for each thing it meets, without
 * recursion: CTreeWalk keeps a stack of OpenLevel, one for each folder entered and not yet
 * finished. Run checks the root, then calls Step until the stack is empty. Enter lists a folder,
 * sorts its names, appends its Folder entry and pushes its level. Each Step takes the next name
 * from the top level and records or enters it, or, when no names are left, appends FolderEnd and
 * pops the level. Every folder is opened through the cache by its node at each use.
 */
#include "files/source_tree.h"

#include <errno.h>
#include <fcntl.h>

#include <algorithm>
#include <utility>

namespace {

// A folder being walked: its node, its names, and how far the walk has come.
struct OpenLevel {
    // The folder's node in the cache.
    int nNode;
    std::vector<std::string> names;
    // Index of the next name to look at; it equals names.size() once every name has been met.
    size_t nNext = 0;
};

class CTreeWalk {
public:
    CTreeWalk(IFileLayer& layer, CFolderCache& cache, dev_t nExcludedDevice, ino_t nExcludedInode,
              std::vector<TreeEntry>& entries)
        : m_layer(layer), m_cache(cache), m_nExcludedDevice(nExcludedDevice), m_nExcludedInode(nExcludedInode),
          m_entries(entries)
    {
    }

    // A root that cannot be opened or given a status yields one Unlistable entry, with no Folder
    // or FolderEnd around it.
    void Run(int nRoot)
    {
        struct stat root {};
        const int nFile = m_cache.Open(nRoot);
        if (nFile < 0 || m_layer.FileStatus(nFile, &root) != 0) {
            AddUnlistable(nRoot);
            return;
        }
        Enter(nRoot, root);
        while (!m_levels.empty())
            Step();
    }

private:
    // A folder that could not be opened or listed, with the errno of the failure.
    void AddUnlistable(int nNode)
    {
        TreeEntry entry;
        entry.kind = TreeEntry::Kind::Unlistable;
        entry.nFolder = nNode;
        entry.nError = errno;
        m_entries.push_back(std::move(entry));
    }

    // The stack holds exactly the folders that enclose the name being looked at, so a device and
    // inode match among them means the tree loops back into itself.
    bool IsAnOpenLevel(const struct stat& status) const
    {
        return std::any_of(m_levels.begin(), m_levels.end(), [&](const OpenLevel& level) {
            return m_cache.Device(level.nNode) == status.st_dev && m_cache.Inode(level.nNode) == status.st_ino;
        });
    }

    // A folder met: listed now, walked from the next step on.
    void Enter(int nNode, const struct stat& status)
    {
        OpenLevel level{nNode, {}, 0};
        const int nFile = m_cache.Open(nNode);
        // A folder that cannot be listed gets only an Unlistable entry, and no level is pushed, so
        // no FolderEnd will follow it.
        if (nFile < 0 || m_layer.ListFolder(nFile, level.names) != 0) {
            AddUnlistable(nNode);
            return;
        }
        // Sorting fixes the order of the walk: names "b" and "a" give Folder, then "a", then "b",
        // then FolderEnd.
        std::sort(level.names.begin(), level.names.end());
        TreeEntry entry;
        entry.kind = TreeEntry::Kind::Folder;
        entry.nFolder = nNode;
        entry.status = status;
        m_entries.push_back(std::move(entry));
        m_levels.push_back(std::move(level));
    }

    void Step()
    {
        // level refers into m_levels, which Enter may grow and move, so what Enter needs is copied
        // out of it first.
        OpenLevel& level = m_levels.back();
        if (level.nNext == level.names.size()) {
            TreeEntry entry;
            entry.kind = TreeEntry::Kind::FolderEnd;
            entry.nFolder = level.nNode;
            m_entries.push_back(std::move(entry));
            m_levels.pop_back();
            return;
        }
        const int nFolder = level.nNode;
        // Moving the name out is harmless, because nNext only grows and the name is never read
        // again.
        std::string strName = std::move(level.names[level.nNext++]);
        TreeEntry entry;
        entry.nFolder = nFolder;
        const int nFile = m_cache.Open(nFolder);
        // A link is given its own status, so it is recorded as Link and never followed.
        if (nFile < 0 || m_layer.StatusAt(nFile, strName.c_str(), &entry.status, AT_SYMLINK_NOFOLLOW) != 0) {
            entry.kind = TreeEntry::Kind::Unknown;
            entry.nError = errno;
        } else if (S_ISREG(entry.status.st_mode)) {
            entry.kind = TreeEntry::Kind::File;
        } else if (S_ISLNK(entry.status.st_mode)) {
            entry.kind = TreeEntry::Kind::Link;
        } else if (!S_ISDIR(entry.status.st_mode)) {
            entry.kind = TreeEntry::Kind::Special;
        } else if (entry.status.st_dev == m_nExcludedDevice && entry.status.st_ino == m_nExcludedInode) {
            entry.kind = TreeEntry::Kind::Excluded;
        } else if (IsAnOpenLevel(entry.status)) {
            entry.kind = TreeEntry::Kind::Unlistable;
            entry.nError = ELOOP;
        } else {
            // No entry is added here; Enter appends the child's Folder entry, or Unlistable,
            // itself.
            Enter(m_cache.AddChild(nFolder, strName, entry.status), entry.status);
            return;
        }
        entry.strName = std::move(strName);
        m_entries.push_back(std::move(entry));
    }

    IFileLayer& m_layer;
    CFolderCache& m_cache;
    const dev_t m_nExcludedDevice;
    const ino_t m_nExcludedInode;
    std::vector<TreeEntry>& m_entries;
    std::vector<OpenLevel> m_levels;
};

}  // namespace

void WalkTree(IFileLayer& layer, CFolderCache& cache, int nRoot, dev_t nExcludedDevice, ino_t nExcludedInode,
              std::vector<TreeEntry>& entries)
{
    CTreeWalk(layer, cache, nExcludedDevice, nExcludedInode, entries).Run(nRoot);
}
