#pragma once
// A job run in a file system held in memory (no disk, no syncs that cost), with
// one fault planned: what it said and every file it left in its folder. The run
// itself checks what holds for any job: one message, its progress ended once
// begun, the busy flag free, no descriptor left open and no unnamed file alive.

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "jobs/jobs.h"
#include "testkit/fault_plan_layer.h"
#include "testkit/memory_file_layer.h"

// The folder every file of a run lives in.
inline constexpr char kFuzzFolder[] = "/zelta";

struct SceneFile {
    Bytes contents;
    mode_t nMode = 0600;
    uid_t nOwner = 0;
    gid_t nGroup = 0;
};

struct FileState {
    Bytes contents;
    struct stat status {};
};

struct JobRun {
    JobOutcome outcome = JobOutcome::Busy;
    CQuietHost::Message message{};
    std::map<std::string, FileState> files;  // by name, in kFuzzFolder after the job
    bool bFaultFired = false;
    bool bFolderSyncFailed = false;  // the fault fired at the sync of the output's folder
    int nUnflushedPlacements = 0;
};

struct Scene {
    std::map<std::string, SceneFile> files;  // by name, in kFuzzFolder
    CMemoryFileLayer::Options system;
};

// The path of a name in kFuzzFolder.
std::string FuzzPath(const std::string& strName);

JobRun RunMemoryJob(const Scene& scene, const JobSettings& settings, const FaultPlan& plan);
