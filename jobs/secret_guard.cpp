#include "jobs/secret_guard.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>

void GuardProcessSecrets()
{
    // Neither call can fail for these arguments; were one refused, the
    // program would still do its job as it always has.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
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
