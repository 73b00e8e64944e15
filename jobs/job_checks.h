#pragma once
#include <sys/stat.h>

#include <string>

#include "files/file_layer.h"
#include "jobs/job_error.h"
#include "jobs/job_settings.h"
#include "jobs/jobs.h"

// CheckJobSettings, the checks a job makes before it starts, is in jobs/jobs.h,
// for the front ends that ask their user something first.

// Source and destination name one file: the same device and inode, whatever the
// spelling (links, "./", "..", /proc/self/fd). Names that differ in letter case
// are two files unless the file system makes them one, which the inodes show.
// nDestFolder >= 0: strDest's folder, open already, where its name is looked up.
bool NameSameFile(IFileLayer& layer, const struct stat& sourceStatus, const std::string& strDest, int nDestFolder);
