#pragma once
#include <cstddef>

// How much a batch may hold open at once, from the process's descriptor limit
// (RLIMIT_NOFILE) less what is open already and some room for the jobs
// themselves (a source, a password file, the terminal).
struct BatchLimits {
    size_t nOpenFolders = 2;       // of each folder cache: the sources' and the destinations'
    size_t nGroupOutputs = 1;      // outputs put in place together
    size_t nGroupDescriptors = 2;  // the group's descriptors: its outputs and their folders
};

// At most nMaxGroupOutputs outputs a group (0: kMaxGroupOutputs).
BatchLimits BatchLimitsNow(size_t nMaxGroupOutputs);

// The largest group: each output of a group may hold two names for the
// interrupt handler at once, which has places for kPartNamePlaces.
constexpr size_t kMaxGroupOutputs = 256;
