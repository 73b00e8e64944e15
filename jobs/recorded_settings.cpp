/*
 * Compares a trailer's recorded settings with a job's, and checks that they are ones a user can
 * choose.
 */
#include "jobs/recorded_settings.h"

#include "jobs/recorded_password.h"

bool RecordsOtherSettings(const TrailerDetails& details, const JobSettings& settings)
{
    // A difference in any one of password, type or method counts.
    return !MatchRecordedPassword(settings.strPassword, details.strPassword).bMatches || details.nType != settings.nType ||
           details.nMethod != settings.nMethod;
}

bool RecordedSettingsUsable(const TrailerDetails& details)
{
    constexpr int32_t kTypes = 15;
    constexpr int32_t kMethods = 3;
    return details.nType >= 0 && details.nType < kTypes && details.nMethod >= 0 && details.nMethod < kMethods;
}
