#pragma once
#include <sys/stat.h>

#include <string>

#include "files/file_layer.h"

// The open descriptor of this process that strPath names, or -1 when it names
// none: /dev/stdin, /dev/stdout and /dev/stderr, and N in any folder that is this
// process's descriptor folder (/dev/fd/N, /proc/self/fd/N, /proc/PID/fd/N,
// /proc/thread-self/fd/N, other spellings of those). Such a path is a link whose
// text is no file to replace ("pipe:[…]", "NAME (deleted)"): a job reads or
// writes the descriptor itself, as the shell set it up.
int DescriptorNamedBy(IFileLayer& layer, const std::string& strPath);

// Whether a link, by its status (not followed), is one of the process file system
// (/proc), whose text the system resolves in its own way: such a link is opened,
// never followed by hand.
bool IsProcessFileSystemLink(IFileLayer& layer, const struct stat& link);
