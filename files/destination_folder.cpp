#include "files/destination_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

int OpenDestinationFolder(IFileLayer& layer, int nFrom, const std::string& strPath)
{
    const int nFolder = layer.OpenAt(nFrom, strPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (nFolder >= 0 || errno != EACCES)
        return nFolder;
    // A folder that may be written and searched but not listed (a drop box such as
    // 0733) is still a place to make files in; O_PATH needs no permission on it.
    return layer.OpenAt(nFrom, strPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
}

CDestinationFolder::~CDestinationFolder()
{
    Release();
}

void CDestinationFolder::Release()
{
    if (m_bOwned && m_nFolder >= 0)
        m_layer.Close(m_nFolder);
    m_nFolder = -1;
    m_bOwned = false;
}

void CDestinationFolder::Lend(int nFolder)
{
    Release();
    m_nFolder = nFolder;
    NoteHowOpened();
}

int CDestinationFolder::Open(int nFrom, const std::string& strPath)
{
    const int nFolder = OpenDestinationFolder(m_layer, nFrom, strPath);
    if (nFolder < 0)
        return errno;
    // The earlier one may be what strPath was looked up from: it goes only now.
    Release();
    m_nFolder = nFolder;
    m_bOwned = true;
    NoteHowOpened();
    return 0;
}

void CDestinationFolder::NoteHowOpened()
{
    const int nFlags = m_layer.GetStatusFlags(m_nFolder);
    m_bPlaceOnly = nFlags >= 0 && (nFlags & O_PATH) == O_PATH;
}

bool CDestinationFolder::IsShared(uid_t& nOwner) const
{
    struct stat folder {};
    if (m_layer.FileStatus(m_nFolder, &folder) != 0) {
        // Unknown, so taken at its worst: nothing in it is the folder owner's.
        nOwner = static_cast<uid_t>(-1);
        return true;
    }
    nOwner = folder.st_uid;
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

int CDestinationFolder::Sync(int nFileInIt)
{
    if (m_bPlaceOnly)
        return m_layer.SyncFileSystem(nFileInIt) == 0 ? 0 : errno;
    if (m_layer.FileSync(m_nFolder) == 0)
        return 0;
    return errno == EINVAL ? 0 : errno;
}
