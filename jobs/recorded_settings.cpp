#include "jobs/recorded_settings.h"

bool RecordedPasswordMatches(const TrailerDetails& details, const std::string& strPassword)
{
    return details.strPassword == strPassword;
}

bool RecordsOtherSettings(const TrailerDetails& details, const JobSettings& settings)
{
    return !RecordedPasswordMatches(details, settings.strPassword) || details.nType != settings.nType ||
           details.nMethod != settings.nMethod;
}

bool RecordedSettingsUsable(const TrailerDetails& details)
{
    constexpr int32_t kTypes = 15;
    constexpr int32_t kMethods = 3;
    return details.nType >= 0 && details.nType < kTypes && details.nMethod >= 0 && details.nMethod < kMethods;
}
