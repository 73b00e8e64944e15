#include "files/part_names.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

enum SlotState : int { kFree, kWriting, kPublished };

struct PartNameSlot {
    std::atomic<int> nState{kFree};
    int nFolder = AT_FDCWD;
    char szName[NAME_MAX + 1];   // a name in nFolder, never a path
    bool bOnlyThatFile = false;  // removed only while it names nDevice and nInode
    dev_t nDevice = 0;
    ino_t nInode = 0;
};
static_assert(std::atomic<int>::is_always_lock_free);

// Taken in turn, so that a place is written again only after all the others have
// been: a handler reading a name while its job unregisters it does not meet a
// new name half-written there. A batch that puts its outputs in place in groups
// holds two names for each output of a group at most (a temporary one and the
// destination's): enough for the largest group (kMaxGroupOutputs) and to spare.
constexpr unsigned kSlots = kPartNamePlaces;
PartNameSlot g_slots[kSlots];
std::atomic<unsigned> g_nNextSlot{0};

int Register(int nFolder, const std::string& strName, const struct stat* pOnly)
{
    if (strName.size() > NAME_MAX)
        return -1;
    for (unsigned k = 0; k < kSlots; ++k) {
        const unsigned nSlot = g_nNextSlot.fetch_add(1) % kSlots;
        PartNameSlot& slot = g_slots[nSlot];
        int nExpected = kFree;
        if (!slot.nState.compare_exchange_strong(nExpected, kWriting))
            continue;
        slot.nFolder = nFolder;
        std::memcpy(slot.szName, strName.c_str(), strName.size() + 1);
        slot.bOnlyThatFile = pOnly != nullptr;
        slot.nDevice = pOnly != nullptr ? pOnly->st_dev : 0;
        slot.nInode = pOnly != nullptr ? pOnly->st_ino : 0;
        slot.nState.store(kPublished, std::memory_order_release);
        return static_cast<int>(nSlot);
    }
    return -1;
}

bool NamesItsFile(const PartNameSlot& slot)
{
    if (!slot.bOnlyThatFile)
        return true;
    struct stat named {};
    return fstatat(slot.nFolder, slot.szName, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == slot.nDevice &&
           named.st_ino == slot.nInode;
}

}  // namespace

int RegisterPartName(int nFolder, const std::string& strName)
{
    return Register(nFolder, strName, nullptr);
}

int RegisterOutputName(int nFolder, const std::string& strName, dev_t nDevice, ino_t nInode)
{
    struct stat only {};
    only.st_dev = nDevice;
    only.st_ino = nInode;
    return Register(nFolder, strName, &only);
}

void UnregisterPartName(int nRegistration)
{
    if (nRegistration >= 0)
        g_slots[nRegistration].nState.store(kFree, std::memory_order_release);
}

void RemoveRegisteredPartNames() noexcept
{
    for (PartNameSlot& slot : g_slots) {
        if (slot.nState.load(std::memory_order_acquire) == kPublished && NamesItsFile(slot))
            unlinkat(slot.nFolder, slot.szName, 0);
    }
}

std::vector<std::pair<int, std::string>> RegisteredPartNames()
{
    std::vector<std::pair<int, std::string>> names;
    for (const PartNameSlot& slot : g_slots) {
        if (slot.nState.load(std::memory_order_acquire) == kPublished)
            names.emplace_back(slot.nFolder, slot.szName);
    }
    return names;
}
