#pragma once
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "files/destination_file.h"
#include "files/file_layer.h"

// Outputs of a batch put in place together, so that many small files cost one
// sync of their file system and one sync of each folder, not a sync of each file
// and of its folder. Each output is written whole without a name (O_TMPFILE; or
// under a temporary name where the file system has no unnamed files) and kept
// open; Commit() then syncs each file system they are on once (SyncFileSystem),
// gives each its name (linked, or renamed over the file it replaces), and syncs
// each of their folders once. Only then is any of them done. Should the process
// be interrupted before, unnamed outputs vanish with it, and the handler removes
// temporary names and the names of new outputs not yet reported done.
class CDestinationGroup {
public:
    struct Outcome {
        int nError = 0;               // 0: in place, its data and its name on disk
        bool bFoundExisting = false;  // refused: its destination appeared meanwhile (kept)
    };

    explicit CDestinationGroup(IFileLayer& layer) : m_layer(layer) {}
    // Abandons the outputs not committed; closes the folders it holds.
    ~CDestinationGroup();
    CDestinationGroup(const CDestinationGroup&) = delete;
    CDestinationGroup& operator=(const CDestinationGroup&) = delete;

    // The group's own descriptor of a folder its outputs are made in (a copy of
    // nFolder, held until Clear()), which the caller knows by nKey: the outputs
    // name themselves there whatever becomes of nFolder. -1 with errno.
    int HoldFolder(int nKey, int nFolder);
    // An output whose bytes are all written (CDestinationFile::WriteOutStage).
    void Add(std::unique_ptr<CDestinationFile> output, int64_t nBytes);

    size_t Outputs() const { return m_outputs.size(); }
    // Descriptors held: the open outputs and the folders.
    size_t Descriptors() const { return m_outputs.size() + m_folders.size(); }
    int64_t Bytes() const { return m_nBytes; }

    // Puts every output in place: the outcome of each, in the order they were added.
    std::vector<Outcome> Commit();
    // Just before output k (in the order added) is reported done: an interrupt
    // from then on leaves its name be.
    void Settle(size_t k) { m_outputs[k]->Settle(); }
    // Once the outputs were reported: lets them go, closes the folders, and
    // starts an empty group. Outputs not committed are abandoned.
    void Clear();

private:
    // One SyncFileSystem through an output on each file system: 0 or the errno.
    int SyncFileSystems();
    // Names each output, then syncs each folder once; nSyncError from SyncFileSystems.
    std::vector<Outcome> NameAll(int nSyncError);

    IFileLayer& m_layer;
    std::vector<std::unique_ptr<CDestinationFile>> m_outputs;
    std::map<int, int> m_folders;  // the caller's key, the group's descriptor
    int64_t m_nBytes = 0;
};
