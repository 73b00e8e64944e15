#include "jobs/batch_limits.h"

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>

#include "files/folder_modes.h"
#include "files/part_names.h"

static_assert(2 * kMaxGroupOutputs < kPartNamePlaces, "a group's names must fit the interrupt handler's places");

namespace {

// Descriptors held for the jobs themselves: the source and its copy, the
// standard streams, a password file, the terminal, the trailer's look-up.
constexpr size_t kRoomForJobs = 32;

size_t OpenDescriptors()
{
    DIR* pFolder = opendir("/proc/self/fd");
    if (pFolder == nullptr)
        return kRoomForJobs;  // unknown: taken as that many more
    size_t nCount = 0;
    while (const dirent* pEntry = readdir(pFolder)) {
        if (pEntry->d_name[0] != '.')
            ++nCount;
    }
    closedir(pFolder);
    return nCount;
}

size_t DescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1024;
    return static_cast<size_t>(limit.rlim_cur);
}

}  // namespace

BatchLimits BatchLimitsNow(size_t nMaxGroupOutputs)
{
    const size_t nLimit = DescriptorLimit();
    const size_t nUsed = OpenDescriptors() + kRoomForJobs + kFolderModePlaces;
    const size_t nFree = nLimit > nUsed ? nLimit - nUsed : 0;
    BatchLimits limits;
    limits.nOpenFolders = std::clamp<size_t>(nFree / 8, 2, 64);
    const size_t nForGroup = nFree > 2 * limits.nOpenFolders ? nFree - 2 * limits.nOpenFolders : 0;
    limits.nGroupDescriptors = std::max<size_t>(nForGroup, 2);
    // An output and, at worst, a folder of its own.
    limits.nGroupOutputs = std::clamp<size_t>(
        nForGroup / 2, 1, nMaxGroupOutputs == 0 ? kMaxGroupOutputs : std::min(nMaxGroupOutputs, kMaxGroupOutputs));
    return limits;
}
