#include "files/part_names.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

enum SlotState : int { kFree, kWriting, kPublished };

struct PartNameSlot {
    std::atomic<int> nState{kFree};
    int nFolder = AT_FDCWD;
    char szName[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);

// Taken in turn, so that a place is written again only after all the others have
// been: a handler reading a name while its job unregisters it does not meet a
// new name half-written there.
constexpr unsigned kSlots = 16;
PartNameSlot g_slots[kSlots];
std::atomic<unsigned> g_nNextSlot{0};

}  // namespace

int RegisterPartName(int nFolder, const std::string& strName)
{
    if (strName.size() >= PATH_MAX)
        return -1;
    for (unsigned k = 0; k < kSlots; ++k) {
        const unsigned nSlot = g_nNextSlot.fetch_add(1) % kSlots;
        PartNameSlot& slot = g_slots[nSlot];
        int nExpected = kFree;
        if (!slot.nState.compare_exchange_strong(nExpected, kWriting))
            continue;
        slot.nFolder = nFolder;
        std::memcpy(slot.szName, strName.c_str(), strName.size() + 1);
        slot.nState.store(kPublished, std::memory_order_release);
        return static_cast<int>(nSlot);
    }
    return -1;
}

void UnregisterPartName(int nRegistration)
{
    if (nRegistration >= 0)
        g_slots[nRegistration].nState.store(kFree, std::memory_order_release);
}

void RemoveRegisteredPartNames() noexcept
{
    for (PartNameSlot& slot : g_slots) {
        if (slot.nState.load(std::memory_order_acquire) == kPublished)
            unlinkat(slot.nFolder, slot.szName, 0);
    }
}
