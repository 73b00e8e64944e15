#pragma once
#include <sys/stat.h>

#include <string>

#include "files/file_layer.h"
#include "jobs/job_error.h"
#include "jobs/job_settings.h"

// The checks a job makes before it starts, in their fixed order: source and
// destination given, the source exists (a folder on the way that denies access is
// that, not a missing file: MSG_SOURCE_UNREADABLE with the reason), its status can
// be read, the two paths do not name one file (a regular one). Returns the first refusal that
// applies, or one with message 0 when the job may start. The password comes
// after these (CJobContext::PreparePassword).
JobError CheckJobSettings(const JobSettings& settings, IFileLayer& layer);

// Source and destination name one file: the same device and inode, whatever the
// spelling (links, "./", "..", /proc/self/fd). Names that differ in letter case
// are two files unless the file system makes them one, which the inodes show.
// nDestFolder >= 0: strDest's folder, open already, where its name is looked up.
bool NameSameFile(IFileLayer& layer, const struct stat& sourceStatus, const std::string& strDest, int nDestFolder);
