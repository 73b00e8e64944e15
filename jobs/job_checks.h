#pragma once
#include <cstdint>

#include "jobs/file_layer.h"
#include "jobs/job_settings.h"

// The checks a job makes before it starts, in their fixed order: source and
// destination given, the source exists, its status can be read, the two paths do
// not name one file, the password fits the trailer. Returns the id of the first
// message that applies, or 0 when the job may start.
int32_t CheckJobSettings(const JobSettings& settings, IFileLayer& layer);

// Source and destination name one file: equal paths ignoring ASCII letter case,
// or, when both exist, the same device and inode (links and other spellings).
bool NameSameFile(IFileLayer& layer, const std::string& strSource, const struct stat& sourceStatus,
                  const std::string& strDest);
