#include "jobs/recorded_job_settings.h"

#include "format/recorded_settings.h"
#include "format/trailer_lookup.h"

void TakeRecordedSettings(IFileLayer& layer, JobSettings& settings, bool bTypeGiven, bool bMethodGiven)
{
    if (settings.direction != Direction::Decrypt || (bTypeGiven && bMethodGiven))
        return;
    TrailerDetails details;
    if (LookUpTrailer(layer, settings.strSource, details).outcome != TrailerLookup::Recognised ||
        !RecordedSettingsUsable(details))
        return;
    if (!bTypeGiven)
        settings.type = details.type;
    if (!bMethodGiven)
        settings.method = details.method;
}
