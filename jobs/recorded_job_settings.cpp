/*
 * Lets a decryption take the type and method its source's trailer records for whichever its user
 * did not give.
 */
#include "jobs/recorded_job_settings.h"

#include <fcntl.h>

#include "format/recorded_settings.h"
#include "format/trailer_lookup.h"

void TakeRecordedSettings(IFileLayer& layer, JobSettings& settings, bool bTypeGiven, bool bMethodGiven)
{
    if (settings.direction != Direction::Decrypt || (bTypeGiven && bMethodGiven))
        return;
    TrailerDetails details;
    // A source met while walking a folder is looked up in that folder; otherwise its path resolves
    // from the working directory.
    const int nFolder = settings.nSourceFolder >= 0 ? settings.nSourceFolder : AT_FDCWD;
    if (LookUpTrailerIn(layer, nFolder, settings.strSource, details).outcome == TrailerLookup::Recognised)
        ApplyRecordedSettings(details, settings, bTypeGiven, bMethodGiven);
}

void ApplyRecordedSettings(const TrailerDetails& details, JobSettings& settings, bool bTypeGiven, bool bMethodGiven)
{
    // The direction is tested again because callers may reach this directly.
    if (settings.direction != Direction::Decrypt || !RecordedSettingsUsable(details))
        return;
    if (!bTypeGiven)
        settings.type = details.type;
    if (!bMethodGiven)
        settings.method = details.method;
}
