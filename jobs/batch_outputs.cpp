#include <fcntl.h>
#include <sys/stat.h>

#include "base/secure_wipe.h"
#include "files/file_io.h"
#include "format/trailer_lookup.h"
#include "jobs/batch_job.h"
#include "jobs/batch_limits.h"
#include "jobs/batch_plan.h"

namespace {

bool HasTrailer(IFileLayer& layer, CBatchPlan& plan, const BatchItem& item)
{
    const int nSourceFolder = plan.SourceFolders().Open(item.nFolder);
    if (nSourceFolder < 0)
        return true;  // the batch will say what is wrong with it
    TrailerDetails details;
    const TrailerLookup outcome = LookUpTrailerIn(layer, nSourceFolder, item.strName, details).outcome;
    SecureWipe(details.strPassword);
    return outcome != TrailerLookup::None;
}

}  // namespace

int CountExistingBatchOutputs(const BatchSettings& settings, IFileLayer& layer)
{
    int nFolder = -1;
    // A folder that cannot be used holds nothing to replace: the batch says why it refuses it.
    if (OpenBatchFolder(layer, settings.strFolder, nFolder).nMessageId != 0)
        return 0;
    const CLayerFile folder(layer, nFolder);
    CBatchPlan plan(layer, settings, nFolder, BatchLimitsNow(settings.nMaxGroupOutputs).nOpenFolders);
    const bool bDecrypting = settings.job.direction == Direction::Decrypt;
    int nExisting = 0;
    for (const BatchItem& item : plan.Items()) {
        if (item.kind != BatchItem::Kind::File)
            continue;
        // Decrypting skips a file met in a folder that has no trailer (unless it is empty).
        if (bDecrypting && item.bInTree && item.status.st_size > 0 && !HasTrailer(layer, plan, item))
            continue;
        struct stat status {};
        if (layer.StatusAt(AT_FDCWD, plan.DestinationPath(item).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A source is never replaced, whatever the answer: no question about it.
        if (plan.SourceIdentities().count({status.st_dev, status.st_ino}) == 0)
            ++nExisting;
    }
    return nExisting;
}
