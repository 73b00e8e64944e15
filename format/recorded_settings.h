#pragma once
#include <string>

#include "format/cipher_settings.h"
#include "format/trailer.h"

// How the settings a trailer records compare with the ones a user gives.

// Whether the trailer records another password, type or method than settings.
// The password is compared by MatchRecordedPassword, as the command line's
// password check compares it: the two must never disagree.
bool RecordsOtherSettings(const TrailerDetails& details, const KeySettings& settings);

// Whether a decryption can start from the type and method the trailer records:
// they are among those a user can choose ("Type 1" to "Type 15", methods 0 to 2).
// A trailer forged or damaged to record a 16th type is no guide.
bool RecordedSettingsUsable(const TrailerDetails& details);

// Whether the trailer records the password of settings but settings that
// RecordedSettingsUsable refuses: no choice of the user's can match it, and the
// password is not what is wrong.
bool RecordsPasswordWithUnusableSettings(const TrailerDetails& details, const KeySettings& settings);
