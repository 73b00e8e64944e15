/*
 * Builds output names from a source path: the last component with ".enc" added when encrypting,
 * and stripped or replaced by ".dec" when decrypting, placed in a given folder or beside the
 * source.
 */
#include "format/output_names.h"

#include <strings.h>

namespace {

constexpr char kEncryptedEnding[] = ".enc";
constexpr size_t kEncryptedEndingLength = sizeof kEncryptedEnding - 1;

// "a/b/" names b as much as "a/b" does.
std::string LastComponent(std::string strPath)
{
    // A lone "/" is kept, so trimming never empties the path; "a/b/" becomes "a/b" and yields "b".
    while (strPath.size() > 1 && strPath.back() == '/')
        strPath.pop_back();
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

// "a/b/" is in "a/" as much as "a/b" is; "" for a name without a folder.
std::string FolderWithSeparator(std::string strPath)
{
    while (strPath.size() > 1 && strPath.back() == '/')
        strPath.pop_back();
    const size_t nSlash = strPath.rfind('/');
    // "a/b/" gives "a/", and "b" gives "".
    return nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1);
}

bool HasEncryptedEnding(const std::string& strName)
{
    // The name must be strictly longer than ".enc", so ".enc" alone is kept; the comparison
    // ignores case, so "X.ENC" matches.
    return strName.size() > kEncryptedEndingLength &&
           strcasecmp(strName.c_str() + strName.size() - kEncryptedEndingLength, kEncryptedEnding) == 0;
}

}  // namespace

std::string BatchDestinationName(const std::string& strSource, bool bEncrypting)
{
    const std::string strName = LastComponent(strSource);
    if (bEncrypting)
        return strName + kEncryptedEnding;
    if (HasEncryptedEnding(strName)) {
        // "letters.odt.enc" becomes "letters.odt".
        std::string strStripped = strName.substr(0, strName.size() - kEncryptedEndingLength);
        // "..enc" must not name the folder itself, nor its parent.
        if (strStripped != "." && strStripped != "..")
            return strStripped;
    }
    // "notes.txt" becomes "notes.txt.dec".
    return strName + ".dec";
}

std::string BatchDestination(const std::string& strFolder, const std::string& strSource, bool bEncrypting)
{
    // A folder that already ends in '/' gets no second one.
    const std::string strSeparator = !strFolder.empty() && strFolder.back() == '/' ? "" : "/";
    return strFolder + strSeparator + BatchDestinationName(strSource, bEncrypting);
}

std::string DestinationBesideSource(const std::string& strSource, bool bEncrypting)
{
    return FolderWithSeparator(strSource) + BatchDestinationName(strSource, bEncrypting);
}
