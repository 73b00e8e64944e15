#pragma once
#include "files/file_layer.h"
#include "format/trailer.h"
#include "jobs/job_settings.h"

// Decrypting: the type and the method that the trailer of settings.strSource
// records replace those its user did not give. A source that cannot be read, has
// no trailer or one that records settings no user could choose keeps what
// settings holds: the job then says what is wrong with it, exactly as with
// settings given. Encrypting, or with both given, it changes nothing.
void TakeRecordedSettings(IFileLayer& layer, JobSettings& settings, bool bTypeGiven, bool bMethodGiven);
// The same with the trailer's details read already.
void ApplyRecordedSettings(const TrailerDetails& details, JobSettings& settings, bool bTypeGiven, bool bMethodGiven);
