#include <fcntl.h>
#include <sys/stat.h>

#include "files/file_io.h"
#include "jobs/batch_job.h"
#include "jobs/batch_limits.h"
#include "jobs/batch_plan.h"

int CountExistingBatchOutputs(const BatchSettings& settings, IFileLayer& layer)
{
    int nFolder = -1;
    // A folder that cannot be used holds nothing to replace: the batch says why it refuses it.
    if (OpenBatchFolder(layer, settings.strFolder, nFolder).nMessageId != 0)
        return 0;
    const CLayerFile folder(layer, nFolder);
    const CBatchPlan plan(layer, settings, nFolder, BatchLimitsNow(settings.nMaxGroupOutputs).nOpenFolders);
    int nExisting = 0;
    for (const BatchItem& item : plan.Items()) {
        if (item.kind != BatchItem::Kind::File)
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
