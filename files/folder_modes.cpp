/*
 * Keeps folder descriptors and permission bits in static slots that threads claim with a
 * compare-and-swap, and that a signal handler reads without locks. Each slot goes from free to
 * writing to published. Its fields are written before a release store publishes it, and
 * RestoreRegisteredFolderModes reads only slots it sees published through an acquire load.
 */
#include "files/folder_modes.h"

#include <sys/stat.h>

#include <atomic>

namespace {

enum SlotState : int { kFree, kWriting, kPublished };

struct FolderModeSlot {
    std::atomic<int> nState{kFree};
    int nFolder = -1;
    mode_t nMode = 0;
};
static_assert(std::atomic<int>::is_always_lock_free);

FolderModeSlot g_slots[kFolderModePlaces];

}  // namespace

int RegisterFolderMode(int nFolder, mode_t nMode)
{
    for (unsigned k = 0; k < kFolderModePlaces; ++k) {
        FolderModeSlot& slot = g_slots[k];
        int nExpected = kFree;
        if (!slot.nState.compare_exchange_strong(nExpected, kWriting))
            continue;
        slot.nFolder = nFolder;
        slot.nMode = nMode;
        slot.nState.store(kPublished, std::memory_order_release);
        return static_cast<int>(k);
    }
    return -1;
}

void UnregisterFolderMode(int nRegistration)
{
    if (nRegistration >= 0)
        g_slots[nRegistration].nState.store(kFree, std::memory_order_release);
}

void RestoreRegisteredFolderModes() noexcept
{
    for (FolderModeSlot& slot : g_slots) {
        if (slot.nState.load(std::memory_order_acquire) == kPublished)
            fchmod(slot.nFolder, slot.nMode);
    }
}
