/*
 * Replays a recorded log of file-system calls against an in-memory model of folders and files, and
 * checks every disk state that a power cut or an interrupting signal could leave after each prefix
 * of the log against the job's promises. CReplay follows the calls: for each folder it keeps the
 * names the calls see, the names a sync put on disk and the name changes waiting between them, and
 * for each file its list of changes and how many of them are synced. CCrashStates turns one replay
 * into every mix of pending name changes and lost unsynced bytes. CPromiseCheck judges each of
 * those states against a replay of the whole log. CheckEveryCrash drives them: one full replay
 * first, then a second one call by call, with the checks after each call.
 */
#include "tests/crash/crash_model.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A name counts as temporary only when it is longer than this suffix, starts with a dot and ends
// with the suffix; see IsTemporaryName.
constexpr char kTemporarySuffix[] = ".zelta-part";
// Beyond this many name changes waiting for one folder's sync, the subsets
// would be too many to try; no job of ours comes near it.
constexpr size_t kMaxPendingNames = 12;
// A broken promise shows in many states alike: the first few tell enough.
constexpr size_t kMaxFindings = 20;

// One change of a file's bytes: a write, or a cut to nOffset bytes (O_TRUNC).
struct Change {
    // For a write, where it starts; a negative offset appends at the content's end, as ContentOf
    // replays it. For a cut, the new size.
    off_t nOffset = 0;
    Bytes bytes;
    bool bTruncate = false;
};

// A file or folder of the model, named by its index in CReplay's vector. Two replays of one log
// from one tree number them alike, so an index means the same file in either replay.
struct Inode {
    bool bStream = false;  // a descriptor the job was handed: no crash state of its own
    bool bFolder = false;  // a folder the job made: its name in its parent is modelled
    Bytes initial;         // on disk before the job
    std::vector<Change> history;
    size_t nDurable = 0;  // how many of history a FileSync has put on disk
};

// Each kind is replayed by ApplyNameOp.
enum class NameChange { Bind, Rename, Unbind };

// One name change waiting for its folder's sync. A crash state applies any subset of these
// changes, in their recorded order.
struct NameOp {
    NameChange kind;
    std::string strName;
    std::string strTo;  // Rename's new name
    int nInode;
};

using Names = std::map<std::string, int>;

// Applying all of pending to durable in order gives live, since both started equal and live took
// the same ops. A folder sync sets durable to live and empties pending.
struct Folder {
    Names live;     // as the calls see it
    Names durable;  // as the last sync of the folder left it on disk
    std::vector<NameOp> pending;
};

// What a descriptor number stands for: a known folder by its path, a file by its inode, or Other.
// Writes and syncs ignore a handle of kind Other.
struct Handle {
    enum class Kind { Folder, File, Other } kind = Kind::Other;
    std::string strFolder;
    int nInode = -1;
};

// What a crash state keeps of a file: how many of its changes, and how many
// bytes of the one after them.
struct DataCut {
    // The first nApplied changes are kept whole.
    size_t nApplied = 0;
    // Zero means none; otherwise this many bytes of change nApplied are kept.
    size_t nPartial = 0;
};

// Makes an absolute path with no empty, . or .. parts. For example, "/x/./y//../z" gives "/x/z". A
// .. at the root is dropped, and a relative path is read from the root, so "a/b" gives "/a/b".
std::string Normalized(const std::string& strPath)
{
    std::vector<std::string> parts;
    size_t nAt = 0;
    // The <= bound lets the last part be read, whether it follows the last slash or stands in a
    // path with no slash at all. find gives npos there, and the min clips it to the size.
    while (nAt <= strPath.size()) {
        const size_t nSlash = std::min(strPath.find('/', nAt), strPath.size());
        const std::string strPart = strPath.substr(nAt, nSlash - nAt);
        if (strPart == ".." && !parts.empty())
            parts.pop_back();
        else if (!strPart.empty() && strPart != "." && strPart != "..")
            parts.push_back(strPart);
        nAt = nSlash + 1;
    }
    std::string strResult;
    for (const std::string& strPart : parts)
        strResult += "/" + strPart;
    // An empty path, or one made only of slashes, gives the root.
    return strResult.empty() ? "/" : strResult;
}

// The path up to its last slash: "/a/b" gives "/a", and "/a" gives "/". Meant for paths that
// Normalized made.
std::string FolderPart(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

// The part after the last slash: "/a/b" gives "b".
std::string NamePart(const std::string& strPath)
{
    return strPath.substr(strPath.rfind('/') + 1);
}

// Puts a name in a folder without doubling the root's slash: ("/", "a") gives "/a", and ("/x",
// "a") gives "/x/a".
std::string Joined(const std::string& strFolder, const std::string& strName)
{
    return strFolder == "/" ? "/" + strName : strFolder + "/" + strName;
}

// For example, ".out.zelta-part" counts as temporary, while the bare suffix does not, since the
// size must exceed it.
bool IsTemporaryName(const std::string& strName)
{
    const std::string strSuffix = kTemporarySuffix;
    return strName.size() > strSuffix.size() && strName.front() == '.' &&
           strName.compare(strName.size() - strSuffix.size(), strSuffix.size(), strSuffix) == 0;
}

// Rename and Unbind take the old name away only while it still stands for op.nInode. This lets any
// subset of a folder's pending ops be applied to its durable names: if an earlier op was left out,
// or changed the name, a later op does not remove a different file. Rename binds the new name
// either way.
void ApplyNameOp(const NameOp& op, Names& names)
{
    const auto found = names.find(op.strName);
    const bool bHolds = found != names.end() && found->second == op.nInode;
    switch (op.kind) {
    // Bind overwrites whatever the name stood for.
    case NameChange::Bind: names[op.strName] = op.nInode; break;
    case NameChange::Rename:
        if (bHolds)
            names.erase(found);
        names[op.strTo] = op.nInode;
        break;
    case NameChange::Unbind:
        if (bHolds)
            names.erase(found);
        break;
    }
}

Bytes ContentOf(const Inode& inode, const DataCut& cut)
{
    Bytes content = inode.initial;
    // Runs over the first nApplied changes, plus one more when nPartial is set. The size bound
    // stops a cut from reaching past the history's end.
    for (size_t n = 0; n < cut.nApplied + (cut.nPartial > 0 ? 1 : 0) && n < inode.history.size(); ++n) {
        const Change& change = inode.history[n];
        // A cut sets the size in full even when it is the partial change; nPartial applies to
        // writes only.
        if (change.bTruncate) {
            content.resize(static_cast<size_t>(change.nOffset));
            continue;
        }
        // Whole changes write all their bytes; the partial change writes only nPartial of them.
        // For example, with 4 bytes and a 6-byte write at offset 2 kept to 3 bytes: nAt is 2, the
        // size becomes max(4, 5) = 5, and bytes 2 to 4 are replaced.
        const size_t nLength = n < cut.nApplied ? change.bytes.size() : cut.nPartial;
        const size_t nAt = change.nOffset < 0 ? content.size() : static_cast<size_t>(change.nOffset);
        content.resize(std::max(content.size(), nAt + nLength));
        std::copy_n(change.bytes.begin(), nLength, content.begin() + static_cast<std::ptrdiff_t>(nAt));
    }
    return content;
}

// The files as the calls see them, replayed call by call.
class CReplay {
public:
    // Each file of the tree becomes an inode whose initial bytes are its content, named in its
    // folder and listed in m_initial by its full path. All of it is durable, as it was on disk
    // before the job. Folders of the tree get no inode, and Reaches counts them as present in
    // every state.
    explicit CReplay(const FolderTree& before)
    {
        char szWorking[PATH_MAX];
        // Relative paths given with AT_FDCWD resolve against the working folder as it is now, or
        // against the root if getcwd fails.
        m_strWorkingFolder = getcwd(szWorking, sizeof szWorking) != nullptr ? szWorking : "/";
        for (const auto& [strFolder, files] : before) {
            Folder& folder = m_folders[strFolder];
            for (const auto& [strName, bytes] : files) {
                const int nInode = NewInode();
                m_inodes[static_cast<size_t>(nInode)].initial = bytes;
                folder.live[strName] = nInode;
                m_initial[Joined(strFolder, strName)] = nInode;
            }
            folder.durable = folder.live;
        }
    }

    // Follows one call; one that the model cannot follow is a finding.
    void Apply(const RecordedCall& call, std::vector<std::string>& unmodelled)
    {
        // Forgetting the number lets a later call that reuses it start from a fresh handle.
        if (call.kind == CallKind::Close) {
            m_handles.erase(call.nFile);  // the descriptor is gone even when close fails
            return;
        }
        // A failed call changed nothing, and a host event only marks a point in the log;
        // CheckEveryCrash reads host events itself.
        if (call.Failed() || call.kind == CallKind::HostEvent)
            return;
        switch (call.kind) {
        case CallKind::OpenAt: Open(call, unmodelled); break;
        case CallKind::Duplicate: Duplicate(call); break;
        case CallKind::Write: Write(call); break;
        case CallKind::FileSync: Sync(call.nFile); break;
        case CallKind::SyncFileSystem: SyncEverything(); break;
        case CallKind::LinkFileAt: Link(call, unmodelled); break;
        case CallKind::RenameAt: Rename(call, unmodelled); break;
        case CallKind::UnlinkAt: Unlink(call, unmodelled); break;
        case CallKind::MakeFolderAt: MakeFolder(call, unmodelled); break;
        // No bytes or names change, nor what is on disk: a writeback is only a hint.
        case CallKind::Read:
        case CallKind::Seek:
        case CallKind::FileStatus:
        case CallKind::StartWriteback:
        case CallKind::FileChmod:
        case CallKind::FileChown:
        case CallKind::GetStatusFlags:
        case CallKind::SetStatusFlags:
        case CallKind::StatusAt:
        case CallKind::ReadLinkAt:
        case CallKind::AccessAt:
        case CallKind::ListFolder:
        case CallKind::Close:
        case CallKind::HostEvent: break;
        }
    }

    const std::vector<Inode>& Inodes() const { return m_inodes; }
    const std::map<std::string, Folder>& Folders() const { return m_folders; }
    // The full path of each file present before the job, mapped to its inode.
    const std::map<std::string, int>& Initial() const { return m_initial; }
    // Whether the folder strFolder is there in a state: one that was there
    // before the job is; one the job made is while its name is in its parent.
    bool Reaches(const std::map<std::string, Names>& folders, const std::string& strFolder) const
    {
        // Recurses up through the folders the job made. Each one's name must be in its parent in
        // the given state and stand for a folder inode, up to a folder that existed before. For
        // example, with /t there before and /t/a/b made, /t/a/b is reached only when b is in /t/a
        // and a is in /t.
        if (m_made.count(strFolder) == 0)
            return true;
        const auto parent = folders.find(FolderPart(strFolder));
        if (parent == folders.end())
            return false;
        const auto entry = parent->second.find(NamePart(strFolder));
        return entry != parent->second.end() && m_inodes[static_cast<size_t>(entry->second)].bFolder &&
               Reaches(folders, FolderPart(strFolder));
    }
    // The folder a descriptor is open on; empty for any other.
    std::string FolderPathOf(int nFolder) const
    {
        const auto found = m_handles.find(nFolder);
        return found != m_handles.end() && found->second.kind == Handle::Kind::Folder ? found->second.strFolder
                                                                                      : std::string();
    }
    // Every file that a destination's name stood for at some instant.
    const std::map<std::string, std::set<int>>& BoundTo() const { return m_boundTo; }

    // Every folder, with each file's content after all its recorded changes, as the calls see it.
    // Folder names are left out, since each folder has its own entry.
    FolderTree LiveTree() const
    {
        FolderTree tree;
        for (const auto& [strFolder, folder] : m_folders) {
            auto& files = tree[strFolder];
            for (const auto& [strName, nInode] : folder.live) {
                const Inode& inode = m_inodes[static_cast<size_t>(nInode)];
                if (inode.bFolder)
                    continue;  // a folder of its own in the tree
                files[strName] = ContentOf(inode, DataCut{inode.history.size(), 0});
            }
        }
        return tree;
    }

private:
    // Indices grow one per new inode, so two replays of the same calls from the same tree give the
    // same numbers.
    int NewInode()
    {
        m_inodes.emplace_back();
        return static_cast<int>(m_inodes.size() - 1);
    }

    // The absolute path a name stands for, looked up from nFolder; empty when the
    // folder is none the model knows.
    std::string Resolve(int nFolder, const std::string& strPath) const
    {
        // An absolute path ignores the folder descriptor.
        if (!strPath.empty() && strPath.front() == '/')
            return Normalized(strPath);
        if (nFolder == AT_FDCWD)
            return Normalized(m_strWorkingFolder + "/" + strPath);
        // A descriptor open on a file, or on something the model does not follow, gives no path.
        const auto found = m_handles.find(nFolder);
        if (found == m_handles.end() || found->second.kind != Handle::Kind::Folder)
            return {};
        return Normalized(found->second.strFolder + "/" + strPath);
    }

    // The modelled folder that would hold the path's last part; null for an empty path or for a
    // folder the model does not know.
    Folder* FolderOf(const std::string& strPath)
    {
        const auto found = m_folders.find(FolderPart(strPath));
        return strPath.empty() || found == m_folders.end() ? nullptr : &found->second;
    }

    // Every name change goes through here. The live names change at once, the op waits in pending
    // for a folder sync, and the resulting name records the inode in m_boundTo, which never drops
    // an entry.
    void Bind(Folder& folder, const std::string& strFolder, const NameOp& op)
    {
        ApplyNameOp(op, folder.live);
        folder.pending.push_back(op);
        const std::string& strName = op.kind == NameChange::Rename ? op.strTo : op.strName;
        if (op.kind != NameChange::Unbind)
            m_boundTo[Joined(strFolder, strName)].insert(op.nInode);
    }

    void Open(const RecordedCall& call, std::vector<std::string>& unmodelled)
    {
        const auto nFlags = static_cast<int>(call.nFlags);
        const std::string strPath = Resolve(call.nFile, call.strPath);
        // The handle for the new descriptor number is reset first, so a reused number keeps
        // nothing of its old handle.
        Handle& handle = m_handles[static_cast<int>(call.nResult)];
        handle = Handle{};
        // Tested with == and before the O_DIRECTORY test, since O_TMPFILE's value includes the
        // O_DIRECTORY bit. The new inode has no name, so no crash state holds it until a link
        // gives it one.
        if ((nFlags & O_TMPFILE) == O_TMPFILE) {
            if (m_folders.count(strPath) == 0)
                unmodelled.push_back("an unnamed file in a folder the model does not know");
            handle.kind = Handle::Kind::File;
            handle.nInode = NewInode();
            return;
        }
        // O_DIRECTORY or O_PATH on a folder the model does not know, or on a file, leaves the
        // handle as Other.
        if ((nFlags & (O_DIRECTORY | O_PATH)) != 0) {
            if (m_folders.count(strPath) != 0)
                handle = Handle{Handle::Kind::Folder, strPath, -1};
            return;
        }
        Folder* pFolder = FolderOf(strPath);
        // Reading alone in an unknown folder is let pass and followed no further; making or
        // writing a file there is a finding.
        if (pFolder == nullptr) {
            if ((nFlags & O_CREAT) != 0 || (nFlags & O_ACCMODE) != O_RDONLY)
                unmodelled.push_back("a file made or written in a folder the model does not know");
            return;
        }
        handle.kind = Handle::Kind::File;
        const auto found = pFolder->live.find(NamePart(strPath));
        // An open of an existing name shares its inode. O_TRUNC records a cut to zero bytes, which
        // a crash may lose like any other unsynced change.
        if (found != pFolder->live.end()) {
            handle.nInode = found->second;
            if ((nFlags & O_TRUNC) != 0)
                m_inodes[static_cast<size_t>(found->second)].history.push_back(Change{0, {}, true});
            return;
        }
        if ((nFlags & O_CREAT) == 0) {
            unmodelled.push_back("a file opened that the model does not know");
            return;
        }
        // A created file is bound in its folder as a pending name change; its bytes and its name
        // each need their own sync to become durable.
        handle.nInode = NewInode();
        Bind(*pFolder, FolderPart(strPath), NameOp{NameChange::Bind, NamePart(strPath), {}, handle.nInode});
    }

    void Duplicate(const RecordedCall& call)
    {
        // The new number gets a copy of the handle, so both numbers reach the same inode.
        const auto found = m_handles.find(call.nFile);
        if (found != m_handles.end()) {
            m_handles[static_cast<int>(call.nResult)] = found->second;
            return;
        }
        // A descriptor the job was handed: what is written to it is handed over, no more.
        const int nInode = NewInode();
        // A bStream inode gets no crash states; it is only checked for being handed over in full.
        m_inodes[static_cast<size_t>(nInode)].bStream = true;
        m_handles[static_cast<int>(call.nResult)] = Handle{Handle::Kind::File, {}, nInode};
    }

    void Write(const RecordedCall& call)
    {
        const auto found = m_handles.find(call.nFile);
        if (found == m_handles.end() || found->second.kind != Handle::Kind::File)
            return;  // a device, or a file the job was handed outside the folders
        // Each write becomes one change of the inode, with the offset kept as the call recorded
        // it.
        m_inodes[static_cast<size_t>(found->second.nInode)].history.push_back(Change{call.nOffset, call.bytes, false});
    }

    // A file's sync makes all its changes so far durable, but not its name. A folder's sync makes
    // its names durable, but not its files' bytes. A descriptor that is unknown or of kind Other
    // is ignored.
    void Sync(int nFile)
    {
        const auto found = m_handles.find(nFile);
        if (found == m_handles.end())
            return;
        if (found->second.kind == Handle::Kind::Folder) {
            Folder& folder = m_folders[found->second.strFolder];
            folder.durable = folder.live;
            folder.pending.clear();
        } else if (found->second.kind == Handle::Kind::File) {
            Inode& inode = m_inodes[static_cast<size_t>(found->second.nInode)];
            inode.nDurable = inode.history.size();
        }
    }

    // The folders of the model are on one file system: all of it is on disk.
    void SyncEverything()
    {
        for (auto& [strFolder, folder] : m_folders) {
            folder.durable = folder.live;
            folder.pending.clear();
        }
        for (Inode& inode : m_inodes)
            inode.nDurable = inode.history.size();
    }

    void Link(const RecordedCall& call, std::vector<std::string>& unmodelled)
    {
        // The source is a descriptor, not a name, so a file opened with O_TMPFILE can get a name
        // in the folder that strPath2 resolves to.
        const auto file = m_handles.find(call.nFile);
        const std::string strPath = Resolve(call.nFolder, call.strPath2);
        Folder* pFolder = FolderOf(strPath);
        if (file == m_handles.end() || file->second.kind != Handle::Kind::File || pFolder == nullptr) {
            unmodelled.push_back("a link the model cannot follow");
            return;
        }
        Bind(*pFolder, FolderPart(strPath), NameOp{NameChange::Bind, NamePart(strPath), {}, file->second.nInode});
    }

    void Rename(const RecordedCall& call, std::vector<std::string>& unmodelled)
    {
        const std::string strFrom = Resolve(call.nFile, call.strPath);
        const std::string strTo = Resolve(call.nFolder, call.strPath2);
        Folder* pFolder = FolderOf(strFrom);
        // Only a rename within one folder, of a name the model holds, can be followed, since each
        // pending op belongs to one folder's sync.
        if (pFolder == nullptr || FolderPart(strFrom) != FolderPart(strTo) ||
            pFolder->live.count(NamePart(strFrom)) == 0) {
            unmodelled.push_back("a rename the model cannot follow (another folder, or an unknown name)");
            return;
        }
        // Renames whatever inode the source name stands for at this point of the calls.
        const int nInode = pFolder->live[NamePart(strFrom)];
        Bind(*pFolder, FolderPart(strFrom), NameOp{NameChange::Rename, NamePart(strFrom), NamePart(strTo), nInode});
    }

    void Unlink(const RecordedCall& call, std::vector<std::string>& unmodelled)
    {
        const std::string strPath = Resolve(call.nFile, call.strPath);
        Folder* pFolder = FolderOf(strPath);
        if (pFolder == nullptr || pFolder->live.count(NamePart(strPath)) == 0) {
            unmodelled.push_back("an unlink the model cannot follow");
            return;
        }
        const int nInode = pFolder->live[NamePart(strPath)];
        // The removal waits for the folder's sync like any other change, so a crash state may
        // still show the unlinked name.
        Bind(*pFolder, FolderPart(strPath), NameOp{NameChange::Unbind, NamePart(strPath), {}, nInode});
    }

    void MakeFolder(const RecordedCall& call, std::vector<std::string>& unmodelled)
    {
        // The new folder's name in its parent is a pending change, like a file's. The folder is
        // listed in m_made, so Reaches treats it as missing in a state where that name did not
        // reach the disk. Making a folder the model already has is a finding.
        const std::string strPath = Resolve(call.nFile, call.strPath);
        Folder* pParent = FolderOf(strPath);
        if (pParent == nullptr || m_folders.count(strPath) != 0) {
            unmodelled.push_back("a folder made where the model cannot follow");
            return;
        }
        const int nInode = NewInode();
        m_inodes[static_cast<size_t>(nInode)].bFolder = true;
        Bind(*pParent, FolderPart(strPath), NameOp{NameChange::Bind, NamePart(strPath), {}, nInode});
        // The new folder starts empty, both live and durable.
        m_folders[strPath];
        m_made.insert(strPath);
    }

    std::string m_strWorkingFolder;
    std::set<std::string> m_made;  // the folders the job made
    std::vector<Inode> m_inodes;
    std::map<std::string, Folder> m_folders;
    // Descriptor number to what it stands for, from the open or dup until the close.
    std::map<int, Handle> m_handles;
    std::map<std::string, int> m_initial;
    std::map<std::string, std::set<int>> m_boundTo;
};

// What stopped the job: a power cut, or a signal whose handler removes the
// registered names before the process ends (the files stay as the calls left them).
enum class Instant { PowerCut, Interrupt };

// One crash state: the names each folder holds and what each file holds.
struct CrashState {
    // Each folder's names in this state: its durable names plus a subset of its pending changes.
    std::map<std::string, Names> folders;
    std::map<int, DataCut> cuts;  // files with bytes not synced; the others hold what was synced
};

// Every disk state a power cut may leave once the calls replay has followed.
class CCrashStates {
public:
    // Every folder with unsynced name changes gives one choice of which of them reached the disk.
    // Every file that can carry a name and has unsynced changes gives one choice of how much of
    // them did. The states are all the combinations of these choices.
    explicit CCrashStates(const CReplay& replay) : m_replay(replay)
    {
        for (const auto& [strFolder, folder] : replay.Folders()) {
            if (!folder.pending.empty())
                m_pendingFolders.push_back(strFolder);
        }
        // The files a name may stand for in some state; a file never named leaves nothing.
        std::set<int> named;
        for (const auto& [strFolder, folder] : replay.Folders()) {
            for (const auto& [strName, nInode] : folder.durable)
                named.insert(nInode);
            for (const NameOp& op : folder.pending)
                named.insert(op.nInode);
        }
        for (int nInode : named) {
            const Inode& inode = replay.Inodes()[static_cast<size_t>(nInode)];
            // Descriptor outputs are skipped, as is a file whose changes are all synced, since
            // such a file has only one content.
            if (!inode.bStream && inode.history.size() > inode.nDurable) {
                m_unsyncedFiles.push_back(nInode);
                m_cuts.push_back(CutsOf(inode));
            }
        }
    }

    bool TooMany() const
    {
        return std::any_of(m_pendingFolders.begin(), m_pendingFolders.end(), [&](const std::string& strFolder) {
            return m_replay.Folders().at(strFolder).pending.size() > kMaxPendingNames;
        });
    }

    // Calls visit with every state in turn.
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        // A mixed-radix counter. There is one digit per pending folder, whose radix is two to the
        // number of its pending ops (a bit mask of which reached the disk), then one digit per
        // unsynced file, whose radix is its number of cuts. For example, a folder with 2 pending
        // ops and a file with 3 cuts give radices 4 and 3, so 12 states. The first state has all
        // digits at zero: only durable names, and each file as last synced.
        std::vector<size_t> radices;
        for (const std::string& strFolder : m_pendingFolders)
            radices.push_back(size_t{1} << m_replay.Folders().at(strFolder).pending.size());
        for (const auto& cuts : m_cuts)
            radices.push_back(cuts.size());
        std::vector<size_t> digits(radices.size(), 0);
        for (;;) {
            visit(StateOf(digits));
            size_t n = 0;
            // Adds one to the lowest digit and carries while a digit wraps to zero. When the carry
            // runs off the last digit, every state has been visited. With no digits, the single
            // state is visited and the loop ends.
            while (n < digits.size() && ++digits[n] == radices[n])
                digits[n++] = 0;
            if (n == digits.size())
                return;
        }
    }

private:
    // Unsynced bytes lost wholly or leaving a prefix: cut at each write's end, and
    // at a few bytes inside the last one. A cut elsewhere inside an earlier write
    // leaves a file that is neither the earlier one nor the new one whole, as a
    // cut at that write's start does: no promise tells those apart.
    static std::vector<DataCut> CutsOf(const Inode& inode)
    {
        // Needs at least one unsynced change, as the constructor ensures. For example, with 3 of 5
        // changes synced and a 10-byte last write: whole cuts at 3, 4 and 5 changes, then cuts
        // that keep the first 4 changes and 1, 5 or 9 bytes of the last write. A 2-byte last write
        // gives only 1 byte, and a cut or a 1-byte write gives no partial cut.
        std::vector<DataCut> cuts;
        for (size_t n = inode.nDurable; n <= inode.history.size(); ++n)
            cuts.push_back(DataCut{n, 0});
        const Change& last = inode.history.back();
        const size_t nLength = last.bTruncate ? 0 : last.bytes.size();
        std::set<size_t> inside;
        for (size_t nBytes : {size_t{1}, nLength / 2, nLength - 1}) {
            if (nLength > 1 && nBytes > 0 && nBytes < nLength)
                inside.insert(nBytes);
        }
        for (size_t nBytes : inside)
            cuts.push_back(DataCut{inode.history.size() - 1, nBytes});
        return cuts;
    }

    // Digits are read in the order ForEach built the radices. Folders come first: bit n of a
    // folder's digit applies its nth pending op to the durable names, in order. Each unsynced
    // file's chosen cut follows. Files without a digit are left out of cuts, so CutOf reads them
    // as synced.
    CrashState StateOf(const std::vector<size_t>& digits) const
    {
        CrashState state;
        for (const auto& [strFolder, folder] : m_replay.Folders())
            state.folders[strFolder] = folder.durable;
        size_t nDigit = 0;
        for (const std::string& strFolder : m_pendingFolders) {
            const size_t nMask = digits[nDigit++];
            const std::vector<NameOp>& pending = m_replay.Folders().at(strFolder).pending;
            for (size_t n = 0; n < pending.size(); ++n) {
                if ((nMask >> n) & 1)
                    ApplyNameOp(pending[n], state.folders[strFolder]);
            }
        }
        for (size_t n = 0; n < m_unsyncedFiles.size(); ++n)
            state.cuts[m_unsyncedFiles[n]] = m_cuts[n][digits[nDigit++]];
        return state;
    }

    // Kept only as a reference, so the replay must outlive this object.
    const CReplay& m_replay;
    std::vector<std::string> m_pendingFolders;
    std::vector<int> m_unsyncedFiles;
    std::vector<std::vector<DataCut>> m_cuts;
};

// The promises, held against each state after the calls so far.
class CPromiseCheck {
public:
    // final is the replay of the whole log, so Whole and IsNewWhole judge a file against what the
    // job writes by the end of the log. Findings and counts go into result.
    CPromiseCheck(const CReplay& final, const CrashPromises& promises, CrashModelResult& result)
        : m_final(final), m_promises(promises), m_result(result)
    {
    }

    // Once a path is reported done, every later state must hold the new file whole there.
    void ReportedDone(const std::string& strPath) { m_reported.insert(Normalized(strPath)); }

    // Each state a crash may leave after the calls that current followed.
    void Check(const CReplay& current, const CrashState& state, const std::string& strAfter, Instant instant)
    {
        // Counts power-cut states and interrupt states separately.
        ++(instant == Instant::PowerCut ? m_result.nStates : m_result.nInterruptStates);
        // These pointers hold only for this call; the helpers below read the state through them.
        m_pCurrent = &current;
        m_pState = &state;
        m_strAfter = strAfter;
        m_instant = instant;
        bool bReplacementName = false;
        for (const auto& [strFolder, names] : state.folders) {
            if (!current.Reaches(state.folders, strFolder))
                continue;  // its folder's own name did not reach the disk: nothing of it is there
            for (const auto& [strName, nInode] : names)
                CheckName(Joined(strFolder, strName), nInode, bReplacementName);
        }
        // Each file present before the job must still have a name in the state. Holds looks only
        // at the name; CheckName judges what the name holds.
        for (const auto& [strPath, nInode] : current.Initial()) {
            if (!Holds(strPath))
                Find(m_strAfter, strPath + (Destination(strPath) ? ": the earlier file is gone and no new one is there"
                                                                 : ": a file the job was not to touch is gone"));
        }
        for (const std::string& strPath : m_reported) {
            if (!Holds(strPath))
                Find(m_strAfter, strPath + ": reported done, yet missing");
        }
        if (bReplacementName)
            ++m_result.nReplacementNameStates;
    }

    // A descriptor output: all of it handed over when the job says it is done.
    void CheckStreamHandedOver(const CReplay& current, const std::string& strAfter)
    {
        bool bAny = false;
        // Indices match between current and final, since both replays number inodes alike. A
        // stream with fewer changes than at the end had output still to come when done was
        // reported.
        for (size_t n = 0; n < current.Inodes().size(); ++n) {
            if (!current.Inodes()[n].bStream)
                continue;
            bAny = true;
            if (current.Inodes()[n].history.size() != m_final.Inodes()[n].history.size())
                Find(strAfter, "reported done before all of the output was handed over");
        }
        if (!bAny)
            Find(strAfter, "reported done with nothing handed over");
    }

    void Find(const std::string& strWhere, const std::string& strWhat)
    {
        // Every call counts a broken promise, but only the first 20 distinct texts are kept, so
        // repeated states add to the count without adding text.
        ++m_result.nBrokenPromises;
        const std::string strFinding = strWhere + ": " + strWhat;
        if (m_result.findings.size() < kMaxFindings &&
            std::find(m_result.findings.begin(), m_result.findings.end(), strFinding) == m_result.findings.end())
            m_result.findings.push_back(strFinding);
    }

private:
    bool Destination(const std::string& strPath) const { return m_promises.destinations.count(strPath) != 0; }

    bool Holds(const std::string& strPath) const
    {
        // The name is in its folder in this state, and that folder itself reached the disk.
        const auto folder = m_pState->folders.find(FolderPart(strPath));
        return folder != m_pState->folders.end() && folder->second.count(NamePart(strPath)) != 0 &&
               m_pCurrent->Reaches(m_pState->folders, FolderPart(strPath));
    }

    DataCut CutOf(int nInode) const
    {
        const auto found = m_pState->cuts.find(nInode);
        if (found != m_pState->cuts.end())
            return found->second;
        // A file without a cut in the state holds exactly its synced changes.
        return DataCut{m_pCurrent->Inodes()[static_cast<size_t>(nInode)].nDurable, 0};
    }

    bool Untouched(int nInode) const
    {
        const DataCut cut = CutOf(nInode);
        // None of the job's changes were kept, so the file holds its initial bytes.
        return cut.nApplied == 0 && cut.nPartial == 0;
    }

    // All that the job was to write to it, by the end of its calls.
    bool Whole(int nInode) const
    {
        const DataCut cut = CutOf(nInode);
        // A file that the job writes to later in the log is not yet whole, even with every change
        // so far kept.
        return cut.nApplied == m_final.Inodes()[static_cast<size_t>(nInode)].history.size() && cut.nPartial == 0;
    }

    bool IsEarlier(const std::string& strPath, int nInode) const
    {
        // The name still stands for the file it stood for before the job, with none of the job's
        // changes kept.
        const auto found = m_pCurrent->Initial().find(strPath);
        return found != m_pCurrent->Initial().end() && found->second == nInode && Untouched(nInode);
    }

    bool IsNewWhole(const std::string& strPath, int nInode) const
    {
        // The name stood for this file at some point of the whole log, and the file is not the
        // earlier one and holds all that the job writes to it.
        const auto found = m_final.BoundTo().find(strPath);
        const auto earlier = m_pCurrent->Initial().find(strPath);
        const bool bEarlierFile = earlier != m_pCurrent->Initial().end() && earlier->second == nInode;
        return found != m_final.BoundTo().end() && found->second.count(nInode) != 0 && !bEarlierFile && Whole(nInode);
    }

    // The temporary name of an output that replaces an earlier file.
    bool NamesReplacement(int nInode) const
    {
        // True when the inode is ever bound under a destination that held a file before the job.
        for (const auto& [strPath, inodes] : m_final.BoundTo()) {
            if (Destination(strPath) && inodes.count(nInode) != 0 && m_final.Initial().count(strPath) != 0)
                return true;
        }
        return false;
    }

    void CheckName(const std::string& strPath, int nInode, bool& bReplacementName)
    {
        // Checked in order: a folder must be promised; a destination must hold either the earlier
        // file whole or the new one whole, with stricter rules for kept paths, reported paths and
        // interrupts; a file from before must be unchanged; any other name must be a temporary
        // one.
        if (m_pCurrent->Inodes()[static_cast<size_t>(nInode)].bFolder) {
            if (m_promises.folders.count(strPath) == 0)
                Find(m_strAfter, strPath + ": a folder that no promise allows");
            return;
        }
        if (Destination(strPath)) {
            const bool bEarlier = IsEarlier(strPath, nInode);
            const bool bNew = IsNewWhole(strPath, nInode);
            // Only the first rule that a destination breaks is reported.
            if (m_promises.kept.count(strPath) != 0 && !bEarlier)
                Find(m_strAfter, strPath + ": a file to be kept is not the earlier one whole");
            else if (!bEarlier && !bNew)
                Find(m_strAfter, strPath + ": holds neither the earlier file whole nor the new one whole");
            else if (m_reported.count(strPath) != 0 && !bNew)
                Find(m_strAfter, strPath + ": reported done, yet not the new file whole");
            else if (m_instant == Instant::Interrupt && m_reported.count(strPath) == 0 && !bEarlier &&
                     m_pCurrent->Initial().count(strPath) == 0)
                Find(m_strAfter, strPath + ": a new output never reported done is left by an interrupt");
            return;
        }
        if (m_pCurrent->Initial().count(strPath) != 0) {
            if (!IsEarlier(strPath, nInode))
                Find(m_strAfter, strPath + ": a file the job was not to touch changed");
            return;
        }
        if (!IsTemporaryName(NamePart(strPath))) {
            Find(m_strAfter, strPath + ": a name that no promise allows");
            return;
        }
        // A temporary name left by an interrupt is a finding, and the replacement check below
        // still runs for it. After a power cut, such a name is allowed outright when temporaries
        // may be named.
        if (m_instant == Instant::Interrupt)
            Find(m_strAfter, strPath + ": a temporary name is left by an interrupt");
        else if (m_promises.bNamedTemporaries)
            return;
        // Otherwise, a temporary name is allowed only for an output that replaces an earlier file,
        // and such states are counted.
        if (NamesReplacement(nInode))
            bReplacementName = true;
        else
            Find(m_strAfter, strPath + ": a temporary name left by an output that had no name until it was whole");
    }

    const CReplay& m_final;
    const CrashPromises& m_promises;
    CrashModelResult& m_result;
    std::set<std::string> m_reported;
    const CReplay* m_pCurrent = nullptr;
    const CrashState* m_pState = nullptr;
    std::string m_strAfter;
    Instant m_instant = Instant::PowerCut;
};

// The files as the calls left them, less the names a signal's handler removes.
CrashState InterruptedState(const CReplay& current, const std::vector<std::pair<int, std::string>>& removed)
{
    // The process ends but the machine does not: names are the live ones and every change is kept
    // whole. A removed name is looked up through the folder descriptor the handler used; one on a
    // descriptor the model does not know removes nothing.
    CrashState state;
    for (const auto& [strFolder, folder] : current.Folders())
        state.folders[strFolder] = folder.live;
    for (const auto& [nFolder, strName] : removed) {
        const auto found = state.folders.find(current.FolderPathOf(nFolder));
        if (found != state.folders.end())
            found->second.erase(strName);
    }
    for (size_t n = 0; n < current.Inodes().size(); ++n)
        state.cuts[static_cast<int>(n)] = DataCut{current.Inodes()[n].history.size(), 0};
    return state;
}

std::string CallLine(const std::vector<RecordedCall>& log, size_t nPrefix)
{
    // Calls are counted from 1, so a prefix of 3 calls reads "after call 3" and is described by
    // log[2].
    if (nPrefix == 0)
        return "before the first call";
    return "after call " + std::to_string(nPrefix) + " " + CRecordingFileLayer::Describe(log[nPrefix - 1]);
}

}  // namespace

// Gives the root, and every folder below it, an entry even when empty, and gives each non-folder
// entry its bytes under its folder. A symlink is recorded as a file and never entered as a folder.
// Paths are normalized to match what CReplay resolves.
FolderTree ReadFolderTree(const std::string& strRoot)
{
    FolderTree tree;
    tree[Normalized(strRoot)];
    for (const auto& entry : std::filesystem::recursive_directory_iterator(strRoot)) {
        const std::string strPath = Normalized(entry.path().string());
        if (entry.is_directory() && !entry.is_symlink()) {
            tree[strPath];
            continue;
        }
        std::ifstream file(strPath, std::ios::binary);
        tree[FolderPart(strPath)][NamePart(strPath)] =
            Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return tree;
}

CrashModelResult CheckEveryCrash(const FolderTree& before, const std::vector<RecordedCall>& log,
                                 const CrashPromises& promises)
{
    CrashModelResult result;
    // The first replay runs the whole log and gives result.live. If any call cannot be followed,
    // the result holds only those findings and no state is checked.
    CReplay final(before);
    std::vector<std::string> unmodelled;
    for (const RecordedCall& call : log)
        final.Apply(call, unmodelled);
    result.live = final.LiveTree();
    for (const std::string& strWhat : unmodelled)
        result.findings.push_back("the model cannot follow the calls: " + strWhat);
    if (!unmodelled.empty())
        return result;

    // The second replay goes call by call, checking the states possible after each prefix, from
    // none of the calls to all of them.
    CReplay current(before);
    CPromiseCheck check(final, promises, result);
    for (size_t nPrefix = 0; nPrefix <= log.size(); ++nPrefix) {
        if (nPrefix > 0) {
            const RecordedCall& call = log[nPrefix - 1];
            current.Apply(call, unmodelled);
            // A report of done is taken in before the states after it are checked, so those states
            // must already show the output kept.
            if (call.kind == CallKind::HostEvent && call.strEvent == kReportedDone) {
                if (promises.bStreamOutput)
                    check.CheckStreamHandedOver(current, CallLine(log, nPrefix));
                else
                    check.ReportedDone(call.strPath);
            }
        }
        const CCrashStates states(current);
        // Skips both the power-cut states and the interrupted state for this prefix.
        if (states.TooMany()) {
            check.Find(CallLine(log, nPrefix), "too many names wait for a folder's sync to try every subset");
            continue;
        }
        const std::string strAfter = CallLine(log, nPrefix);
        states.ForEach([&](const CrashState& state) { check.Check(current, state, strAfter, Instant::PowerCut); });
        // The interrupt comes right after the last call of the prefix, and its handler removes the
        // names that call's record lists.
        const CrashState interrupted = InterruptedState(
            current, nPrefix > 0 ? log[nPrefix - 1].interruptRemoves : std::vector<std::pair<int, std::string>>());
        check.Check(current, interrupted, strAfter + ", interrupted", Instant::Interrupt);
    }
    return result;
}
