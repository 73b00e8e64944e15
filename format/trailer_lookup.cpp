/*
 * Opens a path as a regular source, either from the working folder or by name inside an already
 * open folder, then hands the descriptor to ReadTrailerDetails. It maps the result into a
 * TrailerLookupResult, and sorts a failed open by its errno.
 */
#include "format/trailer_lookup.h"

#include <errno.h>
#include <fcntl.h>

#include "files/destination_path.h"
#include "files/file_io.h"
#include "files/source_file.h"

namespace {

// OpenRegularSource says EINVAL for what is no regular file and no folder.
TrailerLookupResult NotOpened(int nError)
{
    if (nError == ENOENT)
        return {TrailerLookup::Missing, 0};
    if (nError == EINVAL)
        return {TrailerLookup::NotRegularFile, 0};
    return {TrailerLookup::Unopenable, nError};
}

}  // namespace

TrailerLookupResult LookUpTrailer(IFileLayer& layer, const std::string& strPath, TrailerDetails& details)
{
    return LookUpTrailerIn(layer, AT_FDCWD, strPath, details);
}

TrailerLookupResult LookUpTrailerIn(IFileLayer& layer, int nFolder, const std::string& strPath, TrailerDetails& details)
{
    int64_t nSize = 0;
    CLayerFile file(layer, nFolder == AT_FDCWD ? OpenRegularSource(layer, strPath, nSize)
                                               : OpenRegularSourceIn(layer, nFolder, NameOf(strPath), nSize));
    // errno is read right after the failed open, before any other call can change it.
    if (!file.IsOpen())
        return NotOpened(errno);
    int nReadError = 0;
    if (ReadTrailerDetails(layer, file.Get(), details, &nReadError))
        return {TrailerLookup::Recognised, 0};
    // A zero read error means the file was read through and simply ends with no trailer.
    if (nReadError != 0)
        return {TrailerLookup::ReadFailed, nReadError};
    return {TrailerLookup::None, 0};
}
