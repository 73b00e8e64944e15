#include "files/interrupt_cleanup.h"

#include <signal.h>

#include "files/folder_modes.h"
#include "files/part_names.h"

namespace {

void RemovePartsAndEnd(int nSignal)
{
    RemoveRegisteredPartNames();
    // After the names: a folder made read-only again refuses their removal.
    RestoreRegisteredFolderModes();
    struct sigaction original {};
    original.sa_handler = SIG_DFL;
    sigemptyset(&original.sa_mask);
    sigaction(nSignal, &original, nullptr);
    // Blocked while this handler runs: it arrives, with its default action, on return.
    raise(nSignal);
}

void IgnoreFileSizeLimit(int)
{
}

void Catch(int nSignal, void (*pHandler)(int), int nFlags)
{
    struct sigaction current {};
    if (sigaction(nSignal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = pHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = nFlags;
    sigaction(nSignal, &action, nullptr);
}

}  // namespace

void InstallInterruptCleanup()
{
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        Catch(nSignal, &RemovePartsAndEnd, 0);
    Catch(SIGXFSZ, &IgnoreFileSizeLimit, SA_RESTART);
}
