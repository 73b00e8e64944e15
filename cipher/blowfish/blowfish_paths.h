#pragma once
#include <cstdint>

#include "cipher/blowfish/blowfish_lanes.h"

// Which lane path a processor runs, and which one a job takes.

// Names a narrower path for the jobs: "scalar", "avx2", "avx512" (gathers) or
// "avx512vbmi" (byte permutes). Unset or empty: the widest path the processor has.
// A path wider than the processor has gives its widest; any other value gives the
// scalar path, the safe reading of a request to narrow that cannot be understood.
// For tests, benchmarks, and a processor whose vector unit misbehaves.
inline constexpr char kBlowfishPathVariable[] = "ZELTACRYPT_BLOWFISH_PATH";

// The widest path this processor runs (found once).
BlowfishPath WidestBlowfishPath();
bool ProcessorRuns(BlowfishPath path);
// The path itself when the processor runs it, else the widest one it has.
BlowfishPath RunnableBlowfishPath(BlowfishPath path);
// The widest path narrowed by a request as the variable above spells it (null: none).
BlowfishPath NarrowedBlowfishPath(BlowfishPath widest, const char* pszRequest);
// The path for a job: the widest, narrowed by the variable as it is set now.
BlowfishPath ChosenBlowfishPath();

const char* BlowfishPathName(BlowfishPath path);

// How many lane calls each path has run in this process, so that tests and
// benchmarks can tell which code did the work.
uint64_t BlowfishPathCalls(BlowfishPath path);
void CountBlowfishPathCall(BlowfishPath path);
