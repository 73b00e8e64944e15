#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/file_layer.h"

// The folders of a tree by number, each known by its parent, its name and what
// it was (device and inode) when first met, and opened again on demand: each one
// from its parent's descriptor, a name at a time, never through a symbolic link
// (O_NOFOLLOW), and refused (ESTALE) when the name stands for another folder
// now. So a folder swapped for a link, or moved, while a batch works through
// the tree never leads the batch elsewhere. At most nMaxOpen of them are open
// at once (the one used longest ago is closed first), so that a deep tree costs
// no more descriptors than that.
class CFolderCache {
public:
    // bPlacesToo: a folder that refuses to be opened for reading (EACCES) is
    // opened only as a place (O_PATH), to make files in (a destination's).
    CFolderCache(IFileLayer& layer, size_t nMaxOpen, bool bPlacesToo);
    ~CFolderCache();
    CFolderCache(const CFolderCache&) = delete;
    CFolderCache& operator=(const CFolderCache&) = delete;

    // A folder its caller opened and keeps open as long as the cache: never closed here.
    int AddOpen(int nFolder);
    // A folder named by a path from the working folder, links followed as
    // open(2) follows them (a folder given as an argument), opened now so that
    // what it is becomes known: the node, or -1 with errno (ENOTDIR: no folder).
    int AddPath(const std::string& strPath);
    // The folder strName in nParent, as status showed it when it was met; not opened yet.
    int AddChild(int nParent, const std::string& strName, const struct stat& status);
    // The same for a folder not met yet (one to be made): what it is becomes
    // known when it is first opened.
    int AddChild(int nParent, const std::string& strName);

    // A descriptor of the folder, held by the cache until it closes it to make
    // room: valid until the next call of Open. -1 with errno.
    int Open(int nNode);
    int Parent(int nNode) const { return m_nodes[static_cast<size_t>(nNode)].nParent; }
    const std::string& Name(int nNode) const { return m_nodes[static_cast<size_t>(nNode)].strName; }
    // What the folder is (known once met or opened).
    dev_t Device(int nNode) const { return m_nodes[static_cast<size_t>(nNode)].nDevice; }
    ino_t Inode(int nNode) const { return m_nodes[static_cast<size_t>(nNode)].nInode; }

private:
    struct Node {
        int nParent = -1;
        std::string strName;  // in its parent; a top folder's path
        bool bKnown = false;  // nDevice and nInode tell what it is
        dev_t nDevice = 0;
        ino_t nInode = 0;
        int nFile = -1;
        bool bLent = false;
        uint64_t nLastUse = 0;
    };

    int AddNode(Node node);
    // Opens one node whose parent (if any) is open; the descriptor or -1.
    int OpenOne(int nNode);
    int OpenFolderAt(int nFrom, const std::string& strName, bool bFollow);
    // 0 when nFile is the folder nNode was (learning it when unknown), else ESTALE.
    int CheckIdentity(Node& node, int nFile);
    void Hold(int nNode, int nFile);
    void CloseLeastRecent();

    IFileLayer& m_layer;
    size_t m_nMaxOpen;
    bool m_bPlacesToo;
    std::vector<Node> m_nodes;
    std::vector<int> m_open;  // nodes held open, lent ones left out
    uint64_t m_nClock = 0;
};
