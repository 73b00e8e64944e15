/*
 * Reads a regular file's trailer by path and turns each way that can fail into a job error that
 * can be shown.
 */
#include "jobs/trailer_lookup.h"

#include <errno.h>

#include "jobs/file_io.h"
#include "jobs/file_layer.h"
#include "jobs/source_file.h"
#include "res/message_ids.h"

TrailerLookup LookUpTrailer(IFileLayer& layer, const std::string& strPath, TrailerDetails& details, JobError& error)
{
    int64_t nSize = 0;
    CLayerFile file(layer, OpenRegularSource(layer, strPath, nSize));
    if (!file.IsOpen()) {
        // A missing file gives MSG_SOURCE_MISSING without a reason; any other error, EINVAL for a
        // FIFO say, keeps errno as the reason.
        const int nError = errno;
        error = nError == ENOENT ? JobError{MSG_SOURCE_MISSING, strPath, 0}
                                 : JobError{MSG_SOURCE_UNREADABLE, strPath, nError};
        return TrailerLookup::Failed;
    }
    int nReadError = 0;
    if (ReadTrailerDetails(layer, file.Get(), details, &nReadError))
        return TrailerLookup::Recognised;
    // Without a read error, the file simply ends with no trailer.
    if (nReadError != 0) {
        error = JobError{MSG_READ_FAILED, strPath, nReadError};
        return TrailerLookup::Failed;
    }
    return TrailerLookup::None;
}
