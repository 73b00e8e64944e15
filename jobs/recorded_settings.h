#pragma once
#include <string>

#include "jobs/job_settings.h"
#include "jobs/trailer.h"

// How the settings a trailer records compare with the ones a user gives.

// Whether strPassword is the password the trailer records. Every comparison of a
// given password with a recorded one goes through here: the job's refusal of
// other settings and the command line's password check must never disagree.
bool RecordedPasswordMatches(const TrailerDetails& details, const std::string& strPassword);

// Whether the trailer records another password, type or method than settings.
bool RecordsOtherSettings(const TrailerDetails& details, const JobSettings& settings);

// Whether a decryption can start from the type and method the trailer records:
// they are among those a user can choose ("Type 1" to "Type 15", methods 0 to 2).
// A trailer forged or damaged to record a 16th type is no guide.
bool RecordedSettingsUsable(const TrailerDetails& details);
