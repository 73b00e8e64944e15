#pragma once
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// The names that partial outputs have on disk while a job writes them, so that a
// signal handler can remove them before the process ends. A job registers a name
// before the file can exist under it and unregisters it once the name is gone or
// has become the finished destination. A name is held with the descriptor of the
// folder it is in, which its job keeps open at least as long as the registration.

// Returns the registration, or -1 when the name cannot be held (longer than a
// name can be, every place taken): the output is then left to the job's own
// cleanup alone. There are places for kPartNamePlaces names at once.
constexpr unsigned kPartNamePlaces = 1024;
int RegisterPartName(int nFolder, const std::string& strName);
// A name that may stand for another program's file as well as the output's (the
// destination's own name, while the job that gives it a new file is not yet
// done): removed only while it stands for the file nDevice and nInode.
int RegisterOutputName(int nFolder, const std::string& strName, dev_t nDevice, ino_t nInode);
void UnregisterPartName(int nRegistration);

// Removes every registered name from its folder. Async-signal-safe: lock-free
// atomics, fstatat() and unlinkat().
void RemoveRegisteredPartNames() noexcept;

// What RemoveRegisteredPartNames would remove now, by folder and name (for the
// tests that check a job at every instant).
std::vector<std::pair<int, std::string>> RegisteredPartNames();
