/*
 * CBatchPlan lists a batch's work before any job runs: the constructor stats each source and
 * either walks it as a folder tree (with bRecursive) or adds it as named. Tree entries come from
 * WalkTree over the CFolderCache and are turned into items, while each folder node gets a
 * FolderNames entry (its source path and its path below the batch's folder) that SourcePath and
 * DestinationPath later join names onto. AddItem keeps the file and byte totals, and every source
 * file's device and inode is recorded for SourceIdentities.
 */
#include "jobs/batch_plan.h"

#include <errno.h>
#include <fcntl.h>

#include <utility>

#include "format/output_names.h"
#include "res/message_ids.h"

namespace {

// "docs/" and "docs" name one folder; "/" stays itself.
std::string WithoutTrailingSlashes(std::string strPath)
{
    while (strPath.size() > 1 && strPath.back() == '/')
        strPath.pop_back();
    return strPath;
}

std::string Joined(const std::string& strFolder, const std::string& strName)
{
    if (strFolder.empty())
        return strName;
    if (strName.empty())
        return strFolder;
    // Inserts a slash only when needed: Joined("out", "a") and Joined("out/", "a") both give
    // "out/a"; an empty folder gives the name alone.
    return strFolder.back() == '/' ? strFolder + strName : strFolder + "/" + strName;
}

// The folder a source folder is made again as, below the batch's folder: its
// own last name, or nothing (the batch's folder itself) for a name that
// stands for no folder of its own there.
std::string DestinationBelowFor(const std::string& strSource)
{
    const std::string strPath = WithoutTrailingSlashes(strSource);
    const size_t nSlash = strPath.rfind('/');
    // Traced: "a/b/" becomes "a/b" and then "b"; "docs" has no slash and stays "docs"; "../"
    // becomes "..", and "/" stays "/", and both of these then map to empty.
    const std::string strName = nSlash == std::string::npos || strPath == "/" ? strPath : strPath.substr(nSlash + 1);
    return strName == "." || strName == ".." || strName == "/" ? std::string() : strName;
}

}  // namespace

CBatchPlan::CBatchPlan(IFileLayer& layer, const BatchSettings& settings, int nDestFolder, size_t nMaxOpenFolders)
    : m_layer(layer), m_settings(settings), m_bEncrypting(settings.job.direction == Direction::Encrypt),
      m_sources(layer, nMaxOpenFolders, false)
{
    // When the batch's folder cannot be stat'ed, the check in AddFolderTree is skipped and
    // WalkTree is given 0 for both device and inode.
    m_bDestFolderKnown = layer.FileStatus(nDestFolder, &m_destFolder) == 0;
    for (const std::string& strSource : settings.sources) {
        struct stat status {};
        // Flags 0 follow links, so a link to a folder is walked as a folder; a source whose status
        // fails goes to AddNamed.
        const bool bFolder = layer.StatusAt(AT_FDCWD, strSource.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode);
        if (settings.bRecursive && bFolder)
            AddFolderTree(strSource);
        else
            AddNamed(strSource);
    }
}

void CBatchPlan::AddItem(BatchItem item)
{
    if (item.kind == BatchItem::Kind::File) {
        ++m_nFiles;
        m_nBytes += item.status.st_size;
    }
    m_items.push_back(std::move(item));
}

// A source as the user named it: the job looks at it as a single job would.
void CBatchPlan::AddNamed(const std::string& strSource)
{
    BatchItem item;
    item.strName = strSource;
    // On failure the status stays zeroed and no identity is recorded, so the item adds no bytes
    // and the job reports the error itself.
    if (m_layer.StatusAt(AT_FDCWD, strSource.c_str(), &item.status, 0) == 0) {
        m_identities.insert({item.status.st_dev, item.status.st_ino});
        if (!S_ISREG(item.status.st_mode))
            item.status.st_size = 0;
    }
    AddItem(std::move(item));
}

void CBatchPlan::AddFolderTree(const std::string& strSource)
{
    BatchItem refusal;
    refusal.strName = strSource;
    struct stat status {};
    // The batch's own folder is refused before it enters the cache, compared by device and inode
    // rather than by path.
    if (m_layer.StatusAt(AT_FDCWD, strSource.c_str(), &status, 0) == 0 && m_bDestFolderKnown &&
        status.st_dev == m_destFolder.st_dev && status.st_ino == m_destFolder.st_ino) {
        refusal.kind = BatchItem::Kind::Skipped;
        refusal.error = JobError{MSG_SKIPPED_DEST_FOLDER, strSource, 0};
        AddItem(std::move(refusal));
        return;
    }
    // A negative node means the folder could not be added, and errno is read straight after it for
    // the message.
    const int nRoot = m_sources.AddPath(WithoutTrailingSlashes(strSource));
    if (nRoot < 0) {
        refusal.kind = BatchItem::Kind::Failed;
        refusal.error = JobError{MSG_FOLDER_UNREADABLE, strSource, errno};
        AddItem(std::move(refusal));
        return;
    }
    // m_folders is indexed by node; later nodes get room in NameFolder.
    m_folders.resize(Index(nRoot) + 1);
    m_folders[Index(nRoot)] = FolderNames{strSource, DestinationBelowFor(strSource)};
    std::vector<TreeEntry> entries;
    WalkTree(m_layer, m_sources, nRoot, m_bDestFolderKnown ? m_destFolder.st_dev : 0,
             m_bDestFolderKnown ? m_destFolder.st_ino : 0, entries);
    for (const TreeEntry& entry : entries)
        AddTreeEntry(entry);
}

void CBatchPlan::NameFolder(int nNode)
{
    if (m_folders.size() <= Index(nNode))
        m_folders.resize(Index(nNode) + 1);
    const int nParent = m_sources.Parent(nNode);
    if (nParent < 0)
        return;  // a top folder, named when it was added
    // Reads the parent's entry, so a parent must be named before its children.
    const FolderNames& parent = m_folders[Index(nParent)];
    // Example: parent "src/" with below-path "src" and name "a" gives "src/a" and "src/a"; under a
    // "." source, whose below-path is empty, it gives just "a".
    m_folders[Index(nNode)] = FolderNames{Joined(WithoutTrailingSlashes(parent.strSource), m_sources.Name(nNode)),
                                          Joined(parent.strDestBelow, m_sources.Name(nNode))};
}

void CBatchPlan::AddTreeEntry(const TreeEntry& entry)
{
    BatchItem item;
    item.nFolder = entry.nFolder;
    item.strName = entry.strName;
    item.status = entry.status;
    item.bInTree = true;
    const auto refuse = [&](BatchItem::Kind kind, int32_t nMessageId) {
        item.kind = kind;
        // SourcePath needs nFolder and strName, which are set above before refuse can run.
        item.error = JobError{nMessageId, SourcePath(item), entry.nError};
    };
    switch (entry.kind) {
    case TreeEntry::Kind::Folder:
        NameFolder(entry.nFolder);
        item.kind = BatchItem::Kind::Folder;
        break;
    case TreeEntry::Kind::FolderEnd: item.kind = BatchItem::Kind::FolderEnd; break;
    case TreeEntry::Kind::File:
        item.kind = BatchItem::Kind::File;
        m_identities.insert({entry.status.st_dev, entry.status.st_ino});
        break;
    case TreeEntry::Kind::Link: refuse(BatchItem::Kind::Skipped, MSG_SKIPPED_LINK); break;
    case TreeEntry::Kind::Special: refuse(BatchItem::Kind::Skipped, MSG_SKIPPED_NOT_REGULAR); break;
    case TreeEntry::Kind::Excluded: refuse(BatchItem::Kind::Skipped, MSG_SKIPPED_DEST_FOLDER); break;
    case TreeEntry::Kind::Unlistable:
        // A folder that could not be listed was never entered: it is named by its node.
        if (item.strName.empty())
            NameFolder(entry.nFolder);
        refuse(BatchItem::Kind::Failed, MSG_FOLDER_UNREADABLE);
        break;
    case TreeEntry::Kind::Unknown:
        // ENOENT is reported as a missing source; any other failure is reported as unreadable
        // status.
        refuse(BatchItem::Kind::Failed, entry.nError == ENOENT ? MSG_SOURCE_MISSING : MSG_SOURCE_NO_STATUS);
        break;
    }
    AddItem(std::move(item));
}

std::string CBatchPlan::SourcePath(const BatchItem& item) const
{
    if (item.nFolder < 0)
        return item.strName;
    const std::string& strFolder = m_folders[Index(item.nFolder)].strSource;
    // An empty name stands for the folder node itself, as for an unlistable folder.
    return item.strName.empty() ? strFolder : Joined(WithoutTrailingSlashes(strFolder), item.strName);
}

std::string CBatchPlan::DestinationPath(const BatchItem& item) const
{
    // A named source takes its destination from the batch's folder and the whole path as given; a
    // tree item takes it from its node's destination folder.
    if (item.nFolder < 0)
        return BatchDestination(m_settings.strFolder, item.strName, m_bEncrypting);
    return Joined(DestinationFolderPath(item.nFolder), BatchDestinationName(item.strName, m_bEncrypting));
}

std::string CBatchPlan::DestinationFolderPath(int nNode) const
{
    // An empty below-path yields the batch's folder itself.
    return Joined(m_settings.strFolder, m_folders[Index(nNode)].strDestBelow);
}
