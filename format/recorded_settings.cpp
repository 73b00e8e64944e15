/*
 * Compares the settings a trailer records with the ones the user gives, and checks that the
 * recorded type and method lie in the range a user can choose.
 */
#include "format/recorded_settings.h"

#include "format/recorded_password.h"

bool RecordsOtherSettings(const TrailerDetails& details, const KeySettings& settings)
{
    return !MatchRecordedPassword(settings.strPassword, details.strPassword).bMatches ||
           details.type != settings.type || details.method != settings.method;
}

bool RecordedSettingsUsable(const TrailerDetails& details)
{
    // Indexes 0 to 14, that is Type 1 to Type 15.
    constexpr int32_t kTypes = 15;
    constexpr int32_t kMethods = 3;
    const int32_t nMethod = MethodNumber(details.method);
    return details.type.nValue >= 0 && details.type.nValue < kTypes && nMethod >= 0 && nMethod < kMethods;
}

bool RecordsPasswordWithUnusableSettings(const TrailerDetails& details, const KeySettings& settings)
{
    // The range check runs first, so the code page matching runs only when the settings are
    // unusable.
    return !RecordedSettingsUsable(details) &&
           MatchRecordedPassword(settings.strPassword, details.strPassword).bMatches;
}
