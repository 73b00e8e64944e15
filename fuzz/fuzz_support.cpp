#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

void FuzzFailure(const char* pszWhat)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", pszWhat);
    std::abort();
}
