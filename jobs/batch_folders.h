#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "files/file_layer.h"
#include "files/folder_cache.h"

// The folders a recursive batch makes in its folder, one for each source folder
// (numbered as the source folders are), or merges into when they exist. A new
// one gets the source folder's permission bits (less the umask), plus the
// owner's while it is filled: those it is to lose are taken away by
// GiveItsMode once all of it is in place, by the destructor if the batch ends
// first, and by the interrupt handler if a signal ends the process.
class CDestinationFolders {
public:
    CDestinationFolders(IFileLayer& layer, int nBatchFolder, size_t nMaxOpen);
    ~CDestinationFolders();
    CDestinationFolders(const CDestinationFolders&) = delete;
    CDestinationFolders& operator=(const CDestinationFolders&) = delete;

    // The destination of source folder nSource, named strName in that of
    // nSourceParent (-1: the batch's folder); bBatchFolder: the batch's folder
    // itself. 0, or the errno that keeps it from being there.
    int Make(int nSource, int nSourceParent, const std::string& strName, bool bBatchFolder, mode_t nSourceMode);
    // A descriptor of the destination of source folder nSource (-1: of the
    // batch's folder), valid until the next call: -1 with errno.
    int Open(int nSource);
    // Its node number, which stays the same while the descriptors come and go.
    int NodeOf(int nSource) const;
    bool AwaitsItsMode(int nSource) const;
    // 0, or the errno of the change.
    int GiveItsMode(int nSource);

private:
    struct Awaiting {
        int nSource;
        int nFile;  // a descriptor of its own, for the interrupt handler too
        int nRegistration;
        mode_t nMode;
    };
    // A folder just made: its bits to come, when they differ from those it got.
    int NoteItsMode(int nSource, int nFile, mode_t nSourceMode);

    IFileLayer& m_layer;
    CFolderCache m_cache;
    int m_nBatchNode;
    std::vector<int> m_nodes;  // by source folder
    std::vector<Awaiting> m_awaiting;
};
