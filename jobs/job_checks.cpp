#include "jobs/job_checks.h"

#include <unistd.h>

#include <algorithm>

#include "jobs/job_messages.h"
#include "jobs/trailer.h"

namespace {

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters fold: other bytes of a multibyte path are compared as they are.
bool EqualIgnoringAsciiCase(const std::string& strA, const std::string& strB)
{
    return std::equal(strA.begin(), strA.end(), strB.begin(), strB.end(),
                      [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

} // namespace

bool NameSameFile(IFileLayer& layer, const std::string& strSource, const struct stat& sourceStatus,
                  const std::string& strDest)
{
    if (EqualIgnoringAsciiCase(strSource, strDest))
        return true;
    struct stat destStatus {};
    if (layer.PathStatus(strDest.c_str(), &destStatus) != 0)
        return false;
    return destStatus.st_dev == sourceStatus.st_dev && destStatus.st_ino == sourceStatus.st_ino;
}

int32_t CheckJobSettings(const JobSettings& settings, IFileLayer& layer)
{
    if (settings.strSource.empty())
        return MSG_SOURCE_EMPTY;
    if (settings.strDest.empty())
        return MSG_DEST_EMPTY;
    if (layer.Access(settings.strSource.c_str(), F_OK) != 0)
        return MSG_SOURCE_MISSING;
    struct stat sourceStatus {};
    if (layer.PathStatus(settings.strSource.c_str(), &sourceStatus) != 0)
        return MSG_SOURCE_NO_STATUS;
    if (NameSameFile(layer, settings.strSource, sourceStatus, settings.strDest))
        return MSG_SAME_FILE;
    if (settings.strPassword.size() > kMaxTrailerPassword)
        return MSG_PASSWORD_TOO_LONG;
    return 0;
}
