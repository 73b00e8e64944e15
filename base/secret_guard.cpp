#include "base/secret_guard.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>

void GuardProcessSecrets()
{
    // Neither call can fail for these arguments; were one refused, the
    // program would still do its job as it always has.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // The soft limit is the one a core file obeys. The hard one stays, so that
    // a program started later (the opener of the output) may still raise its own.
    rlimit core{};
    if (getrlimit(RLIMIT_CORE, &core) == 0) {
        core.rlim_cur = 0;
        setrlimit(RLIMIT_CORE, &core);
    }
}

bool LockSecretPages(const void* pData, size_t nLength)
{
    return nLength > 0 && mlock(pData, nLength) == 0;
}

bool ReserveLockedString(std::string& str, size_t nCapacity)
{
    str.reserve(nCapacity);
    // The terminating zero is part of the buffer.
    return LockSecretPages(str.data(), str.capacity() + 1);
}
