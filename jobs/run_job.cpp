/*
 * Sends a job to the keystream transform or the Blowfish job, as its method decides.
 */
#include "jobs/jobs.h"

JobOutcome RunJob(const JobSettings& settings, IJobHost& host, IFileLayer& layer, std::atomic<bool>& bBusy)
{
    if (IsKeystreamMethod(settings.method))
        return RunTransformJob(settings, host, layer, bBusy);
    return RunBlowfishJob(settings, host, layer, bBusy);
}
