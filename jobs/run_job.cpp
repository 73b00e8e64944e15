#include "jobs/jobs.h"

JobOutcome RunJob(const JobSettings& settings, IJobHost& host, std::atomic<bool>& bBusy)
{
    // Any method other than 0 and 1 takes the Blowfish job.
    if (settings.nMethod >= 2)
        return RunBlowfishJob(settings, host, bBusy);
    return RunTransformJob(settings, host, bBusy);
}
