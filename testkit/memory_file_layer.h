#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "files/file_layer.h"

// A file system held in memory behind the file layer, for runs that must cost no
// disk: a tree of folders and regular files with their modes and owners, files
// without a name (O_TMPFILE) that vanish with their last descriptor, descriptors
// whose copies share one offset, names looked up from a folder's descriptor (which
// keeps meaning that folder when its path is renamed), naming by descriptor,
// renames and unlinks, each with the answer POSIX gives (-1 and errno). No
// symbolic links, devices or FIFOs, and the caller is privileged (no permission is
// refused). Relative paths from AT_FDCWD start at the root. One lock guards it
// all: a job's reading thread calls it too.
class CMemoryFileLayer final : public IFileLayer {
public:
    struct Options {
        bool bUnnamedFiles = true;     // O_TMPFILE works; else EOPNOTSUPP
        bool bDescriptorLinks = true;  // /proc/self/fd exists, so LinkFile can name a descriptor
        mode_t nUmask = 022;
        uid_t nUser = 0;  // the caller: owner and group of what it creates
    };

    CMemoryFileLayer();
    explicit CMemoryFileLayer(const Options& options);
    ~CMemoryFileLayer() = default;
    CMemoryFileLayer(const CMemoryFileLayer&) = delete;
    CMemoryFileLayer& operator=(const CMemoryFileLayer&) = delete;

    // Setting up and looking in, outside any job. strPath is absolute, and the
    // folder it names a file in exists.
    void MakeFolder(const std::string& strPath, mode_t nMode);
    void PutFile(const std::string& strPath, const std::vector<unsigned char>& contents, mode_t nMode, uid_t nOwner,
                 gid_t nGroup);
    // False when no regular file has that name.
    bool GetFile(const std::string& strPath, std::vector<unsigned char>& contents, struct stat& status) const;
    // The names in a folder, sorted.
    std::vector<std::string> Entries(const std::string& strFolder) const;
    size_t OpenDescriptors() const;
    // Files alive, named or not: an unnamed file that was never closed still counts.
    size_t RegularFiles() const;
    // Renames and links that put a file in place with writes not yet flushed to it:
    // a power loss there could leave a name for a file that lacks its data.
    int UnflushedPlacements() const;

    int OpenAt(int nFolder, const char* pszPath, int nFlags, mode_t nMode) override;
    ssize_t Read(int nFile, void* pBuffer, size_t nLength) override;
    ssize_t Write(int nFile, const void* pBuffer, size_t nLength) override;
    off_t Seek(int nFile, off_t nOffset, int nWhence) override;
    int FileStatus(int nFile, struct stat* pStatus) override;
    int FileSync(int nFile) override;
    int SyncFileSystem(int nFile) override;
    int StartWriteback(int nFile, off_t nOffset, off_t nLength) override;
    int FileChmod(int nFile, mode_t nMode) override;
    int FileChown(int nFile, uid_t nOwner, gid_t nGroup) override;
    int GetStatusFlags(int nFile) override;
    int SetStatusFlags(int nFile, int nFlags) override;
    int Duplicate(int nFile) override;
    int LinkFileAt(int nFile, int nFolder, const char* pszTo) override;
    int Close(int nFile) override;
    int StatusAt(int nFolder, const char* pszPath, struct stat* pStatus, int nFlags) override;
    ssize_t ReadLinkAt(int nFolder, const char* pszPath, char* pBuffer, size_t nSize) override;
    int AccessAt(int nFolder, const char* pszPath, int nMode) override;
    int RenameAt(int nFromFolder, const char* pszFrom, int nToFolder, const char* pszTo, unsigned nFlags) override;
    int UnlinkAt(int nFolder, const char* pszPath) override;
    int MakeFolderAt(int nFolder, const char* pszPath, mode_t nMode) override;
    int ListFolder(int nFolder, std::vector<std::string>& names) override;

private:
    struct Node;
    using NodePtr = std::shared_ptr<Node>;
    struct Node {
        bool bFolder = false;
        std::vector<unsigned char> data;
        std::map<std::string, NodePtr> entries;  // a folder's names
        std::weak_ptr<Node> parent;              // a folder's: the folder it is named in; none for the root
        mode_t nMode = 0;
        uid_t nOwner = 0;
        gid_t nGroup = 0;
        ino_t nInode = 0;
        int nLinks = 0;             // names; a file without any lives as long as a descriptor
        bool bUnnamedKind = false;  // made by O_TMPFILE: may be given a name while it has none
        bool bUnflushed = false;
        int64_t nChanged = 0;  // modification time, in nanoseconds
    };
    // What open() makes; its copies (Duplicate) share it, offset included.
    struct OpenFile {
        NodePtr node;
        int nFlags = 0;
        off_t nOffset = 0;
    };
    using OpenFilePtr = std::shared_ptr<OpenFile>;
    // Where a path leads: the folder its last part is in, that part, and what it
    // names there (null: nothing yet).
    struct Place {
        NodePtr folder;
        std::string strName;
        NodePtr node;
    };

    // False with errno set when a folder on the way is missing (ENOENT), is no
    // folder (ENOTDIR), or nFolder is no descriptor (EBADF).
    bool Resolve(int nFolder, const std::string& strPath, Place& place) const;
    NodePtr StartOf(int nFolder, const std::string& strPath) const;
    // The folder that part leads to from folder ("." and ".." too); null when none.
    static NodePtr Step(const NodePtr& folder, const std::string& strPart);
    NodePtr NewNode(bool bFolder, mode_t nMode);
    int NewDescriptor(const NodePtr& node, int nFlags);
    OpenFilePtr Descriptor(int nFile) const;
    // A descriptor that may read or write: not O_PATH.
    OpenFilePtr DataDescriptor(int nFile) const;
    void PutName(const Place& place, const NodePtr& node);
    void DropName(const Place& place);
    // Whether folder is node or lies inside it.
    static bool Within(const NodePtr& folder, const NodePtr& node);
    void Touch(Node& node);
    // Every file under folder, and those open, flushed.
    void FlushAll(const NodePtr& folder);
    void FillStatus(const Node& node, struct stat* pStatus) const;
    int OpenNamed(int nFolder, const std::string& strPath, int nFlags, mode_t nMode);
    int OpenUnnamed(int nFolder, const std::string& strFolder, int nFlags, mode_t nMode);

    Options m_options;
    mutable std::mutex m_mutex;
    NodePtr m_root;
    std::map<int, OpenFilePtr> m_descriptors;
    int m_nNextDescriptor = 1000;  // far from the process's own
    ino_t m_nNextInode = 2;
    int64_t m_nClock = 1'000'000'000;
    int m_nUnflushedPlacements = 0;
};
