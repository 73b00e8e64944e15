/*
 * Maps each source folder number to a node of a folder cache for its destination, making each
 * folder under its parent's node or merging into one that exists. A newly made folder gets the
 * owner's rwx bits added; when the bits it should end with differ from what it got, a duplicate
 * descriptor is registered with the folder-mode handler and held in m_awaiting until GiveItsMode
 * applies the mode, unregisters and closes it. A parent must be made before its children, since an
 * unknown parent number resolves to the batch's node.
 */
#include "jobs/batch_folders.h"

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>

#include "files/folder_modes.h"

CDestinationFolders::CDestinationFolders(IFileLayer& layer, int nBatchFolder, size_t nMaxOpen)
    : m_layer(layer), m_cache(layer, nMaxOpen, true), m_nBatchNode(m_cache.AddOpen(nBatchFolder))
{
}

CDestinationFolders::~CDestinationFolders()
{
    // Each call erases the entry it finds, even when the change fails, so the loop always ends.
    while (!m_awaiting.empty())
        GiveItsMode(m_awaiting.back().nSource);
}

int CDestinationFolders::NodeOf(int nSource) const
{
    // Negative numbers, -1 included, and numbers never made resolve to the batch's folder.
    if (nSource < 0 || static_cast<size_t>(nSource) >= m_nodes.size())
        return m_nBatchNode;
    return m_nodes[static_cast<size_t>(nSource)];
}

int CDestinationFolders::Open(int nSource)
{
    return m_cache.Open(NodeOf(nSource));
}

int CDestinationFolders::Make(int nSource, int nSourceParent, const std::string& strName, bool bBatchFolder,
                              mode_t nSourceMode)
{
    // New slots point at the batch's node, and a failure below leaves this source there.
    if (m_nodes.size() <= static_cast<size_t>(nSource))
        m_nodes.resize(static_cast<size_t>(nSource) + 1, m_nBatchNode);
    if (bBatchFolder)
        return 0;
    const int nParentNode = NodeOf(nSourceParent);
    const int nParent = m_cache.Open(nParentNode);
    if (nParent < 0)
        return errno;
    // The owner's bits let the batch fill it: a source of 0555 asks for 0755.
    const bool bMade = m_layer.MakeFolderAt(nParent, strName.c_str(), (nSourceMode & 0777) | S_IRWXU) == 0;
    if (!bMade && errno != EEXIST)
        return errno;
    // One that exists is merged into as it is, unless it is no folder or a link.
    const int nNode = m_cache.AddChild(nParentNode, strName);
    const int nFile = m_cache.Open(nNode);
    if (nFile < 0)
        return errno;
    m_nodes[static_cast<size_t>(nSource)] = nNode;
    return bMade ? NoteItsMode(nSource, nFile, nSourceMode) : 0;
}

int CDestinationFolders::NoteItsMode(int nSource, int nFile, mode_t nSourceMode)
{
    struct stat made {};
    if (m_layer.FileStatus(nFile, &made) != 0)
        return errno;
    // The bits the umask let through of those asked for: the source's, less the umask.
    const mode_t nMode = nSourceMode & made.st_mode & 0777;
    if (nMode == (made.st_mode & 0777))
        return 0;
    // The cache's descriptor is only valid until its next call, so a duplicate is kept.
    const int nOwn = m_layer.Duplicate(nFile);
    if (nOwn < 0)
        return errno;
    const int nRegistration = RegisterFolderMode(nOwn, nMode);
    if (nRegistration < 0) {
        // More folders that lose bits, one inside the other, than the handler can hold.
        m_layer.FileChmod(nOwn, nMode);
        m_layer.Close(nOwn);
        return EMFILE;
    }
    m_awaiting.push_back(Awaiting{nSource, nOwn, nRegistration, nMode});
    return 0;
}

bool CDestinationFolders::AwaitsItsMode(int nSource) const
{
    return std::any_of(m_awaiting.begin(), m_awaiting.end(),
                       [&](const Awaiting& awaiting) { return awaiting.nSource == nSource; });
}

int CDestinationFolders::GiveItsMode(int nSource)
{
    const auto found = std::find_if(m_awaiting.begin(), m_awaiting.end(),
                                    [&](const Awaiting& awaiting) { return awaiting.nSource == nSource; });
    if (found == m_awaiting.end())
        return 0;
    // errno is read before unregistering and closing can change it.
    const int nError = m_layer.FileChmod(found->nFile, found->nMode) == 0 ? 0 : errno;
    UnregisterFolderMode(found->nRegistration);
    m_layer.Close(found->nFile);
    m_awaiting.erase(found);
    return nError;
}
