#include "files/destination_path.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include "files/descriptor_path.h"

namespace {

// As many as the system follows in one path.
constexpr int kMaxLinkHops = 40;

bool BelongsToSomeoneElse(const CDestinationFolder& folder, uid_t nOwner)
{
    uid_t nFolderOwner = 0;
    return folder.IsShared(nFolderOwner) && nOwner != geteuid() && nOwner != nFolderOwner;
}

// A name that stands for a folder itself, never for a file in it.
bool NamesAFolder(const std::string& strName)
{
    return strName.empty() || strName == "." || strName == "..";
}

// The text of the link strName in nFolder; its errno on failure.
int ReadLinkText(IFileLayer& layer, int nFolder, const std::string& strName, std::string& strText)
{
    char szText[PATH_MAX];
    const ssize_t nLength = layer.ReadLinkAt(nFolder, strName.c_str(), szText, sizeof szText);
    if (nLength <= 0 || static_cast<size_t>(nLength) >= sizeof szText)
        return nLength < 0 ? errno : nLength == 0 ? ENOENT : ENAMETOOLONG;
    strText.assign(szText, static_cast<size_t>(nLength));
    return 0;
}

// Looks strName up in folder, without following a link; bExists false when it names nothing.
void LookUpName(IFileLayer& layer, const CDestinationFolder& folder, DestinationPlace& place)
{
    place.bExists = layer.StatusAt(folder.Get(), place.strName.c_str(), &place.status, AT_SYMLINK_NOFOLLOW) == 0;
}

// Follows the link at place.strName in folder one step: its text's folder becomes
// folder, its last part place.strName, unless it names a descriptor of this
// process (place.nDescriptor). 0, or the errno that refuses the link.
int StepThroughLink(IFileLayer& layer, CDestinationFolder& folder, DestinationPlace& place, std::string& strSpelling)
{
    if (BelongsToSomeoneElse(folder, place.status.st_uid))
        return EACCES;
    std::string strText;
    if (const int nError = ReadLinkText(layer, folder.Get(), place.strName, strText); nError != 0)
        return nError;
    const bool bAbsolute = strText.front() == '/';
    strSpelling = bAbsolute ? strText : FolderOf(strSpelling) + strText;
    place.nDescriptor = DescriptorNamedBy(layer, strSpelling);
    if (place.nDescriptor >= 0)
        return 0;
    place.strName = NameOf(strText);
    const std::string strFolder = FolderOf(strText);
    return strFolder.empty() ? 0 : folder.Open(bAbsolute ? AT_FDCWD : folder.Get(), strFolder);
}

}  // namespace

std::string FolderOf(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1);
}

std::string NameOf(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

int HoldFolderOf(const std::string& strPath, CDestinationFolder& folder)
{
    if (folder.Get() >= 0)
        return 0;
    const std::string strFolder = FolderOf(strPath);
    return folder.Open(AT_FDCWD, strFolder.empty() ? "." : strFolder);
}

bool IsPlantedInSharedFolder(const CDestinationFolder& folder, const struct stat& status)
{
    return BelongsToSomeoneElse(folder, status.st_uid);
}

DestinationPlace FollowDestinationLinks(IFileLayer& layer, const std::string& strPath, CDestinationFolder& folder)
{
    DestinationPlace place;
    // The path as the system would spell it at each step, for the descriptors of
    // this process (/dev/stdout, a link to /proc/self/fd/1).
    std::string strSpelling = strPath;
    place.nDescriptor = DescriptorNamedBy(layer, strSpelling);
    if (place.nDescriptor >= 0)
        return place;
    place.nError = HoldFolderOf(strPath, folder);
    place.strName = NameOf(strPath);
    for (int nHop = 0; place.nError == 0 && place.nDescriptor < 0; ++nHop) {
        if (NamesAFolder(place.strName)) {
            place.nError = EISDIR;
            break;
        }
        LookUpName(layer, folder, place);
        if (!place.bExists || !S_ISLNK(place.status.st_mode))
            break;  // the file itself, or a name still free
        if (IsProcessFileSystemLink(layer, place.status)) {
            place.bOpenAsIs = true;
            break;
        }
        place.nError = nHop == kMaxLinkHops ? ELOOP : StepThroughLink(layer, folder, place, strSpelling);
    }
    return place;
}
