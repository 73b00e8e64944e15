#pragma once
#include <sys/types.h>

#include <string>

#include "files/file_layer.h"

// Opens the folder strPath (from nFrom when relative; links on the way followed
// as open(2) follows them) for a destination's calls: for reading, so that it can
// be synced, or only as a place (O_PATH) where the caller may make files in it
// but not list it. Returns the descriptor, or -1 with errno set (ENOTDIR when it
// is no folder).
int OpenDestinationFolder(IFileLayer& layer, int nFrom, const std::string& strPath);

// The folder a destination is made in, opened once: every name of the destination
// is looked up from it, whatever the folder's path comes to stand for meanwhile.
class CDestinationFolder {
public:
    explicit CDestinationFolder(IFileLayer& layer) : m_layer(layer) {}
    // Closes a folder that it opened itself.
    ~CDestinationFolder();
    CDestinationFolder(const CDestinationFolder&) = delete;
    CDestinationFolder& operator=(const CDestinationFolder&) = delete;

    // A folder that its caller opened (with OpenDestinationFolder) and keeps open
    // longer than this object: used, never closed here.
    void Lend(int nFolder);
    // Opens strPath from nFrom (which may be the folder held so far) and holds it
    // instead. 0, or the errno of the failure (the folder held so far stays then).
    int Open(int nFrom, const std::string& strPath);
    // The descriptor; -1 before a folder is held.
    int Get() const { return m_nFolder; }
    // A sticky folder that anyone may write (/tmp and the like), whose owner is
    // then nOwner; also a folder whose status cannot be read (owner -1).
    bool IsShared(uid_t& nOwner) const;
    // Opened only as a place (O_PATH): it cannot be synced itself.
    bool PlaceOnly() const { return m_bPlaceOnly; }
    // Makes the names given in it durable: a sync of the folder, or for a folder
    // that is only a place, of its whole file system through nFileInIt, a file
    // open in it. 0, also for a file system that cannot sync a folder (EINVAL);
    // else the errno of the failure (EIO).
    int Sync(int nFileInIt);

private:
    void Release();
    void NoteHowOpened();

    IFileLayer& m_layer;
    int m_nFolder = -1;
    bool m_bOwned = false;
    bool m_bPlaceOnly = false;  // O_PATH: synced through a file in it
};
