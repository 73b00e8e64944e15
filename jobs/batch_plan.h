#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/file_layer.h"
#include "files/folder_cache.h"
#include "files/source_tree.h"
#include "jobs/batch_job.h"

// What a batch is to do, in its order, worked out before its first job: the
// sources as named, and with recursion what their folders hold. Counting first
// gives the progress its "file N of M" and its total of bytes from the start.

struct BatchItem {
    enum class Kind {
        File,       // a job to run
        Folder,     // a source folder whose destination folder is to be there
        FolderEnd,  // all of a folder has been worked through
        Skipped,    // left out, with error saying why
        Failed,     // a folder that cannot be read, a name whose status cannot be read
    };
    Kind kind = Kind::File;
    // The source folder node it is in (Folder, FolderEnd: its own); -1 for a
    // source as the user named it, looked up from the working folder.
    int nFolder = -1;
    std::string strName;    // its name in nFolder, or the path the user gave
    struct stat status {};  // File and Folder: as it was met (a named file's: when it could be read)
    JobError error;         // Skipped, Failed
    bool bInTree = false;   // met in a folder, not named by the user
};

class CBatchPlan {
public:
    using FileIdentity = std::pair<dev_t, ino_t>;

    // Walks the sources of settings (their folders only with bRecursive);
    // nDestFolder is the batch's folder, never walked into.
    CBatchPlan(IFileLayer& layer, const BatchSettings& settings, int nDestFolder, size_t nMaxOpenFolders);

    const std::vector<BatchItem>& Items() const { return m_items; }
    CFolderCache& SourceFolders() { return m_sources; }
    // The files the sources are, by device and inode.
    const std::set<FileIdentity>& SourceIdentities() const { return m_identities; }
    int Files() const { return m_nFiles; }
    int64_t Bytes() const { return m_nBytes; }

    // As messages name them: the source (a folder's too), its destination, and
    // the destination folder of a source folder.
    std::string SourcePath(const BatchItem& item) const;
    std::string DestinationPath(const BatchItem& item) const;
    std::string DestinationFolderPath(int nNode) const;
    const std::string& SourceFolderPath(int nNode) const { return m_folders[Index(nNode)].strSource; }
    // The destination folder's path below the batch's folder; empty: the
    // batch's folder itself (a source folder named ".", ".." or "/").
    const std::string& DestinationFolderBelow(int nNode) const { return m_folders[Index(nNode)].strDestBelow; }

private:
    struct FolderNames {
        std::string strSource;     // as messages name it
        std::string strDestBelow;  // below the batch's folder
    };

    static size_t Index(int nNode) { return static_cast<size_t>(nNode); }
    void AddNamed(const std::string& strSource);
    void AddFolderTree(const std::string& strSource);
    void AddTreeEntry(const TreeEntry& entry);
    void NameFolder(int nNode);
    void AddItem(BatchItem item);

    IFileLayer& m_layer;
    const BatchSettings& m_settings;
    bool m_bEncrypting;
    struct stat m_destFolder {};
    bool m_bDestFolderKnown = false;
    CFolderCache m_sources;
    std::vector<BatchItem> m_items;
    std::vector<FolderNames> m_folders;  // by node
    std::set<FileIdentity> m_identities;
    int m_nFiles = 0;
    int64_t m_nBytes = 0;
};
