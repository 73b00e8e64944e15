#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "jobs/destination_file.h"
#include "jobs/file_layer.h"
#include "jobs/job_host.h"
#include "jobs/job_settings.h"
#include "jobs/jobs.h"
#include "jobs/runtime_random.h"

// What both file jobs share: the settings copy, the checks, the title, the
// guard, the source, the destination with its trailer, and the ending.

// Thrown inside a job to end it: its message is shown and the job returns its outcome.
struct JobStop {
    JobOutcome outcome;
    int32_t nMessageId;
    std::string strArgument;
};
[[noreturn]] void RefuseJob(int32_t nMessageId);
[[noreturn]] void FailJob(int32_t nMessageId, const std::string& strArgument = {});
[[noreturn]] void FailJobWithError(int32_t nMessageId, int nError);
[[noreturn]] void StopJob();

// One running job: its own copy of the settings, its host, the file layer and the
// random generator (fresh for every job).
class CJobContext {
public:
    CJobContext(const JobSettings& settings, IJobHost& host);
    // Restores the title and the bar once SaveTitle() was called; wipes the password.
    ~CJobContext();
    CJobContext(const CJobContext&) = delete;
    CJobContext& operator=(const CJobContext&) = delete;

    const JobSettings& Settings() const { return m_settings; }
    IJobHost& Host() { return m_host; }
    IFileLayer& Layer() { return m_layer; }
    CRuntimeRandom& Random() { return m_random; }
    bool Encrypting() const { return m_settings.nDirection == 1; }
    bool StrippingTrailer() const { return m_settings.nDirection == -1; }

    // The job has started: from here on its ending puts the title back and the bar to 0.
    void SaveTitle();
    // Ends the job (StopJob) when its host has asked it to stop.
    void StopIfRequested() const;

private:
    JobSettings m_settings;
    IJobHost& m_host;
    IFileLayer& m_layer;
    CRuntimeRandom m_random;
    std::string m_strSavedTitle;
    bool m_bTitleSaved = false;
};

using JobBody = JobOutcome (*)(CJobContext& context);

// Claims the busy flag, copies the settings, makes the checks, then runs body
// under the guard: a JobStop shows its message, any other standard exception
// (memory exhausted, say) shows 3008; either way nothing is kept.
JobOutcome RunGuardedJob(const JobSettings& settings, IJobHost& host, std::atomic<bool>& bBusy, JobBody body);

// Opens the job's source (message 3007 when it cannot be, or is not a regular file).
int OpenJobSource(CJobContext& context, int64_t& nSize);

// When decrypting: the length of the source's trailer, 0 without one. A trailer that
// records other settings than the chosen ones refuses the job (3014) unless forced;
// a read that fails on the way fails it (3015) rather than pass for "no trailer".
int64_t MeasureSourceTrailer(CJobContext& context, int nSource);

// Reads exactly nLength bytes; a failed read or a source that ends early is 3015.
void ReadSourceBytes(CJobContext& context, int nSource, unsigned char* pBuffer, size_t nLength);

// The job's output: written through CDestinationFile, its head kept for the trailer.
class CJobOutput {
public:
    explicit CJobOutput(CJobContext& context);
    void Open();                                       // 3008
    // 3016; nothing once a stop was requested (the job ends instead).
    void Write(const unsigned char* pData, size_t nLength);
    // The trailer when encrypting, then the output is flushed and put in place (3016).
    void Finish();

private:
    CJobContext& m_context;
    CDestinationFile m_file;
    int64_t m_nWritten = 0;
    unsigned char m_abHead[16] = {};
};

// The successful ending: open the output with its program, or say that the job is done.
void ReportCompletion(CJobContext& context);
