/*
 * Commits a batch of finished outputs in three passes: one file-system sync for each device,
 * reached through any output on it; then each output is named, or every output is abandoned when
 * that sync failed; then each distinct folder descriptor is synced once, and every named output
 * receives that folder's result through EndGroupCommit. Folders are held as duplicated descriptors
 * keyed by the caller, so outputs can still name themselves there after the caller closes its own
 * descriptor.
 */
#include "files/destination_group.h"

#include <errno.h>

#include <set>
#include <utility>

CDestinationGroup::~CDestinationGroup()
{
    Clear();
}

int CDestinationGroup::HoldFolder(int nKey, int nFolder)
{
    // A key that is already held returns its first copy, and nFolder is not duplicated again even
    // if it is a different descriptor.
    if (const auto found = m_folders.find(nKey); found != m_folders.end())
        return found->second;
    const int nCopy = m_layer.Duplicate(nFolder);
    if (nCopy >= 0)
        m_folders[nKey] = nCopy;
    return nCopy;
}

void CDestinationGroup::Add(std::unique_ptr<CDestinationFile> output, int64_t nBytes)
{
    m_outputs.push_back(std::move(output));
    m_nBytes += nBytes;
}

std::vector<CDestinationGroup::Outcome> CDestinationGroup::Commit()
{
    return NameAll(SyncFileSystems());
}

int CDestinationGroup::SyncFileSystems()
{
    std::set<dev_t> synced;
    for (const auto& output : m_outputs) {
        // insert returns false for a device that was already synced, so two outputs on one file
        // system cost one sync; the first failure stops the loop and fails every output.
        if (!synced.insert(output->Device()).second)
            continue;
        if (m_layer.SyncFileSystem(output->Descriptor()) != 0)
            return errno;
    }
    return 0;
}

std::vector<CDestinationGroup::Outcome> CDestinationGroup::NameAll(int nSyncError)
{
    std::vector<Outcome> outcomes(m_outputs.size());
    std::vector<bool> named(m_outputs.size(), false);
    for (size_t k = 0; k < m_outputs.size(); ++k) {
        CDestinationFile& output = *m_outputs[k];
        if (nSyncError != 0) {
            // Data that may not be on disk never gets a name.
            output.Abandon();
            outcomes[k].nError = nSyncError;
            continue;
        }
        outcomes[k].nError = output.NameInGroup();
        // Read only when naming failed, so a successful output never reports that it found an
        // existing file.
        outcomes[k].bFoundExisting = outcomes[k].nError != 0 && output.FoundExisting();
        named[k] = outcomes[k].nError == 0;
    }
    // Each folder once, through the first output named there (a folder that is
    // only a place is synced through that output).
    std::map<int, int> folderSyncs;  // a folder's descriptor, its sync's result
    for (size_t k = 0; k < m_outputs.size(); ++k) {
        if (!named[k])
            continue;
        // emplace inserts only for the first named output in a folder, and later outputs share its
        // result; because the key is the descriptor number, two descriptors of one folder would be
        // synced separately.
        const auto [found, bFirst] = folderSyncs.emplace(m_outputs[k]->FolderDescriptor(), 0);
        if (bFirst)
            found->second = m_outputs[k]->SyncFolder();
    }
    for (size_t k = 0; k < m_outputs.size(); ++k) {
        if (named[k])
            outcomes[k].nError = m_outputs[k]->EndGroupCommit(folderSyncs[m_outputs[k]->FolderDescriptor()]);
    }
    return outcomes;
}

void CDestinationGroup::Clear()
{
    // Outputs go before the folders they were named in are closed; any output not committed is
    // abandoned by its own destructor.
    m_outputs.clear();
    for (const auto& [nKey, nFolder] : m_folders)
        m_layer.Close(nFolder);
    m_folders.clear();
    m_nBytes = 0;
}
