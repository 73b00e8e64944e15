#pragma once
#include <atomic>

#include "files/file_layer.h"
#include "jobs/batch_job.h"
#include "jobs/job_error.h"
#include "jobs/job_host.h"
#include "jobs/job_settings.h"
#include "jobs/recorded_job_settings.h"

enum class JobOutcome {
    Busy,     // another job was running: nothing shown, nothing changed
    Refused,  // a check failed before anything was opened; its message was shown
    Failed,   // the job broke off; its message was shown and no destination was left
    Stopped,  // the host's stop request ended it: nothing shown, no destination left
    Done,     // destination complete (trailer included when encrypting)
};

// One job at a time per busy flag: the flag is tested and set in one atomic step.
// The settings are copied on entry. Every file the job touches goes through layer.
JobOutcome RunJob(const JobSettings& settings, IJobHost& host, IFileLayer& layer, std::atomic<bool>& bBusy);
JobOutcome RunTransformJob(const JobSettings& settings, IJobHost& host, IFileLayer& layer, std::atomic<bool>& bBusy);
JobOutcome RunBlowfishJob(const JobSettings& settings, IJobHost& host, IFileLayer& layer, std::atomic<bool>& bBusy);

// The checks a job makes before it starts, in their fixed order: source and
// destination given, the source exists (a folder on the way that denies access is
// that, not a missing file: MSG_SOURCE_UNREADABLE with the reason), its status can
// be read, the two paths do not name one file (a regular one). Returns the first
// refusal that applies, or one with message 0 when the job may start. The password
// comes after these (CJobContext::PreparePassword). A front end that asks its user
// something before a job (the window) asks only when these pass, so that a job
// it will refuse anyway costs no answer.
JobError CheckJobSettings(const JobSettings& settings, IFileLayer& layer);

// Runs every source of settings in turn, one job at a time under bBusy (each job
// as RunJob runs it, through layer). Done when every file was; Failed when any
// was not; Refused when the folder cannot be used (its error shown, nothing else
// run); Stopped when the host's stop request ended a job (the sources after it
// are not started); Busy when another job held bBusy.
JobOutcome RunBatchJob(const BatchSettings& settings, IBatchHost& host, IFileLayer& layer, std::atomic<bool>& bBusy);
