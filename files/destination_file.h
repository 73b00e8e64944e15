#pragma once
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "base/secure_wipe.h"
#include "files/destination_folder.h"
#include "files/file_layer.h"

// Where a job writes its output. A regular file (or a path that does not exist
// yet) is written to a new file in the same folder that has no name at all
// (O_TMPFILE) where the file system allows, else a hidden temporary name, and is
// linked and renamed over the destination only by Commit(): a failed or killed
// job leaves an earlier file exactly as it was and never a half-written one. A
// symbolic link has the file it leads to replaced (see FollowDestinationLinks).
// A descriptor of the process (/dev/stdout, /dev/fd/N) is written through that
// descriptor as the shell set it up (appending, into a pipe); anything else (a
// device such as /dev/null, a FIFO) is written in place, unless another user
// left it in a shared folder.
//
// The destination's folder is opened once, by Open() (or lent by the caller), and
// every name after that is looked up in that descriptor: the output lands in the
// folder opened at the start, whatever its path comes to stand for meanwhile.
// Commit() of a file put in place, call by call: the last staged write, FileSync
// of the file; then an unnamed file that replaces nothing: LinkFileAt straight to
// the destination's name (EEXIST when one appeared meanwhile) and Close; any
// other: LinkFileAt under a temporary name (an unnamed file only; a named one has
// had it since Open), Close of the file, RenameAt of the temporary name to the
// destination's (RENAME_NOREPLACE when keeping an existing one); last, FileSync
// of the folder. A folder opened only as a place (O_PATH) cannot be synced: its
// file system is (SyncFileSystem) through the output, closed only after it.
class CDestinationFile {
public:
    static constexpr size_t kStageSize = size_t{256} << 10;

    explicit CDestinationFile(IFileLayer& layer) : m_layer(layer), m_folder(layer) {}
    // Abandons the output unless Commit() succeeded.
    ~CDestinationFile();
    CDestinationFile(const CDestinationFile&) = delete;
    CDestinationFile& operator=(const CDestinationFile&) = delete;

    // Set before Open(): strPath's folder is open already as nFolder, which the
    // caller keeps open until this object is gone; strPath's name is looked up there.
    void SetFolder(int nFolder);
    // 0, or the errno of the step that failed (nothing is left behind then).
    // nNewFileMode: the permission bits of a destination that does not exist yet
    // (less the umask). A destination that replaces a file keeps that file's owner
    // and group where the process may set them, and its permission bits, never
    // its set-user-ID and set-group-ID bits. ENXIO with FifoWithoutReader(): the
    // destination is a FIFO that no program reads from yet. EACCES with
    // PlantedStream(): the destination is a FIFO, socket or device that belongs to
    // neither the caller nor the folder's owner, in a sticky folder that anyone may
    // write; it is not even opened.
    int Open(const std::string& strPath, mode_t nNewFileMode);
    // Set before Open(): a destination that exists (a dangling link too) is not
    // replaced. Open() refuses it with EEXIST, and so does Commit() should one
    // appear meanwhile; FoundExisting() then tells that this was the reason.
    void SetKeepExisting(bool bKeep) { m_bKeepExisting = bKeep; }
    bool FoundExisting() const { return m_bFoundExisting; }
    bool FifoWithoutReader() const { return m_bFifoWithoutReader; }
    bool PlantedStream() const { return m_bPlantedStream; }
    // After Open() met a FIFO without a reader: waits for one, then opens it.
    int WaitForReader();

    // A file written to be put in place is written in whole, aligned pieces of
    // kStageSize (the last one at Commit()): many small writes at odd offsets, as a
    // leading byte makes them, cost the kernel half as much again. A failure of
    // such a write shows at the Write() or Commit() that made it.
    int Write(const void* pData, size_t nLength);
    // Flushes the data to disk and puts the file in its place. A folder that fails
    // to sync (other than EINVAL, a file system that cannot) fails it: the output's
    // name is taken away again. What it replaced is gone by then.
    int Commit();
    // Removes the partial output; a destination written in place is only closed.
    void Abandon();

    // Commit() in steps, for outputs put in place together (CDestinationGroup).
    // Only a file to be put in place joins a group; a stream is written as it comes.
    bool JoinsGroups() const { return !m_bInPlace && m_nFile >= 0; }
    // Writes out what is staged, without a sync: the output stays open, without
    // its name; its stage is given back.
    int WriteOutStage();
    // The open output (until named, or until EndGroupCommit in a folder that is
    // only a place) and the file system it is on.
    int Descriptor() const { return m_nFile; }
    dev_t Device() const { return m_written.st_dev; }
    // Once its data is on disk: the output gets its name, as Commit() gives it.
    // On failure the output is abandoned.
    int NameInGroup();
    // Makes the names given in its folder durable (see CDestinationFolder::Sync).
    int SyncFolder() { return m_folder.Sync(m_nFile); }
    int FolderDescriptor() const { return m_folder.Get(); }
    // After its folder's sync, nSyncError that sync's result: done, or failed
    // with its name taken back (kept when it replaced a file, as Commit() keeps
    // it). A new output's name stays registered for an interrupt until
    // Settle(), so that an output not yet reported done does not outlive the
    // process.
    int EndGroupCommit(int nSyncError);
    // Just before a group's output is reported done: from then on an interrupt
    // leaves its name be.
    void Settle() { ForgetOutputName(); }

private:
    // Open() with SetKeepExisting: EEXIST when strPath's name stands for anything.
    int RefuseExisting(const std::string& strPath);
    int OpenDescriptor(int nDescriptor);
    int OpenInPlace(bool bWaitForReader);
    int OpenReplacement(const struct stat* pReplaced, mode_t nNewFileMode);
    int CreateUnnamed(mode_t nMode);
    int CreateNamed(mode_t nMode);
    // Tries fresh temporary names until makeFileThere (0 or an errno) succeeds on one
    // or fails other than with EEXIST.
    int TakeTemporaryName(const std::function<int(const std::string& strName)>& makeFileThere);
    int TakeOverOwnerAndMode(const struct stat& replaced);
    // Commit() once the data is on disk: the output gets the destination's name.
    int GiveName();
    // An unnamed output that replaces nothing: linked straight to its name.
    int LinkInPlace();
    int NameUnnamed();
    int PutInPlace();
    // Closes the output once it is named, unless the folder's sync needs it.
    int ReleaseOutput();
    int CloseOutput();
    // The folder's sync, then the output's close if it waited for it.
    int SyncName();
    // After a failed folder sync: the destination's name goes, if it is still the output's.
    void TakeBackName();
    int CommitInPlace();
    int WriteStaged(const unsigned char* pData, size_t nLength);
    void GrowStage(size_t nNeeded);
    int FlushStage();
    void StartEarlyWriteback();
    void ForgetTemporaryName();
    // A new output's own name, from just before it is given until the job is
    // done: an interrupt meanwhile removes it, as long as it names the output.
    void RegisterOutputName();
    void ForgetOutputName();

    IFileLayer& m_layer;
    CDestinationFolder m_folder;
    std::string m_strName;       // the destination's name in m_folder
    std::string m_strTemporary;  // the partial output's name in m_folder, while it has one
    int m_nPartName = -1;        // its registration for the signal handler
    int m_nOutputName = -1;      // the destination's name, registered while a new output is being put there
    int m_nFile = -1;
    struct stat m_written {};  // the output's status once it is made (its device and inode)
    off_t m_nWritten = 0;
    off_t m_nWritebackFrom = 0;            // where the next early writeback starts
    std::unique_ptr<CWipedBytes> m_stage;  // the output's bytes not yet written; as secret as the output
    size_t m_nStaged = 0;
    bool m_bInPlace = false;
    bool m_bUnnamed = false;  // opened with O_TMPFILE, no name until Commit()
    bool m_bFifoWithoutReader = false;
    bool m_bPlantedStream = false;
    bool m_bCommitted = false;
    bool m_bKeepExisting = false;
    bool m_bReplacing = false;  // a file of that name existed when the output was opened, or was named
                                // by another program before the output was
    bool m_bFoundExisting = false;
};
