#pragma once
#include <sys/types.h>

// Folders that a batch made writable for their owner while it fills them, and
// whose own permission bits (a read-only folder's, say 0555) are to be set once
// they are full. Should a signal end the process first, its handler sets them
// (InstallInterruptCleanup), so that no folder stays writable that its source
// made read-only.

// There are places for this many folders at once: a batch registers only the
// folders of the path it is filling, and only those whose bits it changed.
constexpr unsigned kFolderModePlaces = 64;

// nFolder: a descriptor of the folder (not O_PATH), which the caller keeps open
// until it unregisters it. Returns the registration, or -1 when every place is taken.
int RegisterFolderMode(int nFolder, mode_t nMode);
void UnregisterFolderMode(int nRegistration);

// Sets the bits of every registered folder. Async-signal-safe: lock-free
// atomics and fchmod().
void RestoreRegisteredFolderModes() noexcept;
