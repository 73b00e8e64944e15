#pragma once
#include <string>

// Has the desktop open strPath with the program associated with it (xdg-open).
// The path is handed over as an argument of its own, never through a shell, so no
// path can make anything else run. The opener is not waited for; it is reaped in
// the background. Returns 0, or the errno of the failed start.
int StartDefaultOpener(const std::string& strPath);
