/*
 * Finds once which lane path the processor runs, clamps requests to it, maps path names read from
 * the environment and counts lane calls per path. Paths are compared by enum value, narrowest
 * first, so Narrower is a plain minimum.
 */
#include "cipher/blowfish/blowfish_paths.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "cipher/blowfish/vector_lanes.h"

namespace {

constexpr int kPathCount = 4;

struct PathName {
    BlowfishPath path;
    const char* pszName;
};
// Listed in enum order, because BlowfishPathName indexes this array by the path's value.
constexpr PathName kPathNames[kPathCount] = {{BlowfishPath::Scalar, "scalar"},
                                             {BlowfishPath::Avx2, "avx2"},
                                             {BlowfishPath::Avx512, "avx512"},
                                             {BlowfishPath::Avx512Vbmi, "avx512vbmi"}};

// Static storage starts the counters at zero; relaxed order is enough, since they are only
// tallies.
std::atomic<uint64_t> g_anPathCalls[kPathCount];

BlowfishPath FindWidestPath()
{
#if ZELTA_HAVE_X86_VECTOR_LANES
    // These also check that the system saves the registers' state across switches.
    __builtin_cpu_init();
    const bool bAvx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    // VBMI alone is not enough: the byte-permute path also needs the foundation and byte-word
    // subsets.
    if (bAvx512 && __builtin_cpu_supports("avx512vbmi"))
        return BlowfishPath::Avx512Vbmi;
    if (bAvx512)
        return BlowfishPath::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return BlowfishPath::Avx2;
#endif
    return BlowfishPath::Scalar;
}

BlowfishPath Narrower(BlowfishPath a, BlowfishPath b)
{
    // Example: Narrower(Avx512, Avx2) gives Avx2, the lower enum value.
    return static_cast<int>(a) < static_cast<int>(b) ? a : b;
}

}  // namespace

BlowfishPath WidestBlowfishPath()
{
    // Local static: detection runs once, on first use, and later calls only read the result.
    static const BlowfishPath s_widest = FindWidestPath();
    return s_widest;
}

BlowfishPath RunnableBlowfishPath(BlowfishPath path)
{
    return Narrower(path, WidestBlowfishPath());
}

bool ProcessorRuns(BlowfishPath path)
{
    return RunnableBlowfishPath(path) == path;
}

BlowfishPath NarrowedBlowfishPath(BlowfishPath widest, const char* pszRequest)
{
    if (pszRequest == nullptr || *pszRequest == '\0')
        return widest;
    for (const PathName& name : kPathNames) {
        if (std::strcmp(pszRequest, name.pszName) == 0)
            return Narrower(widest, name.path);
    }
    // An unknown name gives Scalar rather than the widest path, while a known name wider than the
    // processor supports is cut to the widest above.
    return BlowfishPath::Scalar;
}

BlowfishPath ChosenBlowfishPath()
{
    return NarrowedBlowfishPath(WidestBlowfishPath(), std::getenv(kBlowfishPathVariable));
}

const char* BlowfishPathName(BlowfishPath path)
{
    return kPathNames[static_cast<int>(path)].pszName;
}

uint64_t BlowfishPathCalls(BlowfishPath path)
{
    return g_anPathCalls[static_cast<int>(path)].load(std::memory_order_relaxed);
}

void CountBlowfishPathCall(BlowfishPath path)
{
    g_anPathCalls[static_cast<int>(path)].fetch_add(1, std::memory_order_relaxed);
}
