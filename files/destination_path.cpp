#include "files/destination_path.h"

#include <errno.h>
#include <limits.h>
#include <unistd.h>

#include "files/descriptor_path.h"

namespace {

// As many as the system follows in one path.
constexpr int kMaxLinkHops = 40;

// A sticky folder that anyone may write (/tmp and the like), and its owner.
bool InSharedFolder(IFileLayer& layer, const std::string& strPath, uid_t& nFolderOwner)
{
    const std::string strFolder = FolderOf(strPath);
    struct stat folder {};
    if (layer.PathStatus(strFolder.empty() ? "." : strFolder.c_str(), &folder) != 0)
        return false;
    nFolderOwner = folder.st_uid;
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

bool BelongsToSomeoneElse(IFileLayer& layer, const std::string& strPath, uid_t nOwner)
{
    uid_t nFolderOwner = 0;
    return InSharedFolder(layer, strPath, nFolderOwner) && nOwner != geteuid() && nOwner != nFolderOwner;
}

}  // namespace

std::string FolderOf(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1);
}

bool IsPlantedInSharedFolder(IFileLayer& layer, const std::string& strPath, const struct stat& status)
{
    return BelongsToSomeoneElse(layer, strPath, status.st_uid);
}

DestinationPlace FollowDestinationLinks(IFileLayer& layer, const std::string& strPath)
{
    DestinationPlace place;
    place.strTarget = strPath;
    for (int nHop = 0;; ++nHop) {
        place.nDescriptor = DescriptorNamedBy(layer, place.strTarget);
        if (place.nDescriptor >= 0)
            return place;
        struct stat status {};
        if (layer.LinkStatus(place.strTarget.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return place;  // the file itself, or a name still free
        if (IsProcessFileSystemLink(layer, place.strTarget)) {
            place.bOpenAsIs = true;
            return place;
        }
        if (nHop == kMaxLinkHops) {
            place.nError = ELOOP;
            return place;
        }
        if (BelongsToSomeoneElse(layer, place.strTarget, status.st_uid)) {
            place.nError = EACCES;
            return place;
        }
        char szTarget[PATH_MAX];
        const ssize_t nLength = layer.ReadLink(place.strTarget.c_str(), szTarget, sizeof szTarget);
        if (nLength <= 0 || static_cast<size_t>(nLength) >= sizeof szTarget) {
            place.nError = nLength < 0 ? errno : nLength == 0 ? ENOENT : ENAMETOOLONG;
            return place;
        }
        const std::string strLinkText(szTarget, static_cast<size_t>(nLength));
        place.strTarget = strLinkText.front() == '/' ? strLinkText : FolderOf(place.strTarget) + strLinkText;
    }
}
