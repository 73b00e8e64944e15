#include "jobs/jobs.h"

JobOutcome RunJob(const JobSettings& settings, IJobHost& host, std::atomic<bool>& bBusy)
{
    if (IsKeystreamMethod(settings.method))
        return RunTransformJob(settings, host, bBusy);
    return RunBlowfishJob(settings, host, bBusy);
}
