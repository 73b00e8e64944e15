#include "jobs/job_checks.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "files/destination_path.h"
#include "res/message_ids.h"

namespace {

JobError Refusal(int32_t nMessageId, const std::string& strPath = {}, int nError = 0)
{
    return JobError{nMessageId, strPath, nError};
}

}  // namespace

bool NameSameFile(IFileLayer& layer, const struct stat& sourceStatus, const std::string& strDest, int nDestFolder)
{
    struct stat destStatus {};
    const std::string strLookedUp = nDestFolder >= 0 ? NameOf(strDest) : strDest;
    if (layer.StatusAt(nDestFolder >= 0 ? nDestFolder : AT_FDCWD, strLookedUp.c_str(), &destStatus, 0) != 0)
        return false;
    return destStatus.st_dev == sourceStatus.st_dev && destStatus.st_ino == sourceStatus.st_ino;
}

JobError CheckJobSettings(const JobSettings& settings, IFileLayer& layer)
{
    if (settings.strSource.empty())
        return Refusal(MSG_SOURCE_EMPTY);
    if (settings.strDest.empty())
        return Refusal(MSG_DEST_EMPTY);
    const bool bInFolder = settings.nSourceFolder >= 0;
    const int nFrom = bInFolder ? settings.nSourceFolder : AT_FDCWD;
    const std::string strLookedUp = bInFolder ? NameOf(settings.strSource) : settings.strSource;
    // A link in a walked folder is looked at itself: the job will not follow it either.
    const int nStatusFlags = bInFolder ? AT_SYMLINK_NOFOLLOW : 0;
    if (!bInFolder && layer.AccessAt(AT_FDCWD, settings.strSource.c_str(), F_OK) != 0) {
        const int nError = errno;
        if (nError == ENOENT || nError == ENOTDIR)
            return Refusal(MSG_SOURCE_MISSING, settings.strSource);
        return Refusal(MSG_SOURCE_UNREADABLE, settings.strSource, nError);
    }
    struct stat sourceStatus {};
    if (layer.StatusAt(nFrom, strLookedUp.c_str(), &sourceStatus, nStatusFlags) != 0) {
        if (bInFolder && errno == ENOENT)
            return Refusal(MSG_SOURCE_MISSING, settings.strSource);
        return Refusal(MSG_SOURCE_NO_STATUS, settings.strSource, errno);
    }
    // Only a file can be cut short under the job that reads it; a terminal or
    // /dev/null on both sides of "- -" is no such danger.
    if (S_ISREG(sourceStatus.st_mode) && NameSameFile(layer, sourceStatus, settings.strDest, settings.nDestFolder))
        return Refusal(MSG_SAME_FILE, settings.strDest);
    return {};
}
