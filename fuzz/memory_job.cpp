/*
 * Sets up a scene's files in an in-memory file system under kFuzzFolder, wraps that system in a
 * fault layer holding one planned fault, and runs the job against the wrapper through a quiet
 * host. Each run checks what any job must keep and aborts the fuzz run if one fails. It then
 * reports the outcome, the single message, each file left in the folder with its contents and
 * status, whether the fault fired, and the unflushed placement count. SetUp writes straight to the
 * memory layer before the wrapper exists, so the plan never sees the scene's own writes.
 */
#include "fuzz/memory_job.h"

#include <atomic>

std::string FuzzPath(const std::string& strName)
{
    return std::string(kFuzzFolder) + "/" + strName;
}

namespace {

void SetUp(CMemoryFileLayer& files, const Scene& scene)
{
    files.MakeFolder(kFuzzFolder, 0755);
    for (const auto& [strName, file] : scene.files)
        files.PutFile(FuzzPath(strName), file.contents, file.nMode, file.nOwner, file.nGroup);
}

std::map<std::string, FileState> FilesLeft(const CMemoryFileLayer& files)
{
    std::map<std::string, FileState> left;
    for (const std::string& strName : files.Entries(kFuzzFolder)) {
        FileState& state = left[strName];
        // A listed name that cannot be read back counts as a failure, not as a missing file.
        FUZZ_CHECK(files.GetFile(FuzzPath(strName), state.contents, state.status));
    }
    return left;
}

}  // namespace

JobRun RunMemoryJob(const Scene& scene, const JobSettings& settings, const FaultPlan& plan)
{
    CMemoryFileLayer files(scene.system);
    SetUp(files, scene);
    CFaultPlanLayer faults(files, plan);
    JobRun run;
    CQuietHost host;
    std::atomic<bool> bBusy{false};
    run.outcome = RunJob(settings, host, faults, bBusy);
    FUZZ_CHECK(!bBusy.load());
    // Exactly one message is required, which is what lets front() below take it without a size
    // test.
    FUZZ_CHECK(host.m_messages.size() == 1);
    // A job whose work began ends its progress, whatever stopped it.
    FUZZ_CHECK(host.m_nProgressStarts <= 1 && host.m_nProgressEnds == host.m_nProgressStarts);
    FUZZ_CHECK(files.OpenDescriptors() == 0);
    run.message = host.m_messages.front();
    run.files = FilesLeft(files);
    // Every file still alive has a name: nothing unnamed kept by a lost descriptor.
    FUZZ_CHECK(files.RegularFiles() == run.files.size());
    run.bFaultFired = faults.Fired();
    run.bFolderSyncFailed = faults.FiredOnFolder();
    run.nUnflushedPlacements = files.UnflushedPlacements();
    return run;
}
