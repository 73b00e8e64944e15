#pragma once
#include <cstddef>
#include <string>

// Keeps the password of a running program out of places it could leak to from
// memory: core files, debuggers of the same user, swap. Both programs call it
// at start, before any password exists.

// Makes the process non-dumpable (no core file; other processes of the same
// user cannot attach to it or read its memory) and sets its core size limit
// (the soft one) to zero.
void GuardProcessSecrets();

// Locks the pages under [pData, pData + nLength) in memory, so that they are
// never written to swap. The system may refuse (RLIMIT_MEMLOCK is small for
// ordinary users); the secret is as safe as before then, and nothing fails.
// The pages stay locked until the program ends. Returns whether they were locked.
bool LockSecretPages(const void* pData, size_t nLength);

// Gives str a buffer of at least nCapacity bytes and locks it. The password
// must then be written with assign() within that capacity: a move or a growth
// would put it in a buffer of its own again.
bool ReserveLockedString(std::string& str, size_t nCapacity);
