#pragma once
#include <sys/stat.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "files/destination_file.h"
#include "files/file_io.h"
#include "files/file_layer.h"
#include "format/runtime_random.h"
#include "jobs/job_host.h"
#include "jobs/job_settings.h"
#include "jobs/jobs.h"
#include "pipeline/source_reader.h"

// What both file jobs share: the settings copy, the checks, the progress, the
// guard, the source, the destination with its trailer, and the ending.

// Thrown inside a job to end it: its message is shown (with the file the message
// is about, and the system's reason when nError is not 0) and the job returns its
// outcome. No message (0): the job ends without a word.
struct JobStop {
    JobOutcome outcome;
    int32_t nMessageId;
    int nError;
};
[[noreturn]] void RefuseJob(int32_t nMessageId);
[[noreturn]] void FailJob(int32_t nMessageId);
[[noreturn]] void FailJobWithError(int32_t nMessageId, int nError);
[[noreturn]] void StopJob();

// Tested and set in one step, so that of two jobs started together only one runs.
class CBusyClaim {
public:
    explicit CBusyClaim(std::atomic<bool>& bBusy) : m_bBusy(bBusy), m_bClaimed(!bBusy.exchange(true)) {}
    ~CBusyClaim()
    {
        if (m_bClaimed)
            m_bBusy.store(false);
    }
    CBusyClaim(const CBusyClaim&) = delete;
    CBusyClaim& operator=(const CBusyClaim&) = delete;

    bool Claimed() const { return m_bClaimed; }

private:
    std::atomic<bool>& m_bBusy;
    bool m_bClaimed;
};

// One running job: its own copy of the settings, its host, the file layer and the
// random generator (fresh for every job).
class CJobContext {
public:
    CJobContext(const JobSettings& settings, IJobHost& host, IFileLayer& layer);
    // Ends the host's progress once StartProgress() was called; wipes the password.
    ~CJobContext();
    CJobContext(const CJobContext&) = delete;
    CJobContext& operator=(const CJobContext&) = delete;

    // The password in Settings() is the bytes the job keys with; TypedPassword()
    // the characters as the user gave them.
    const JobSettings& Settings() const { return m_settings; }
    const std::string& TypedPassword() const { return m_strTypedPassword; }
    IJobHost& Host() { return m_host; }
    IFileLayer& Layer() { return m_layer; }
    CRuntimeRandom& Random() { return m_random; }
    bool Encrypting() const { return m_settings.direction == Direction::Encrypt; }
    bool StrippingTrailer() const { return m_settings.direction == Direction::Decrypt; }

    // Writes the password in the chosen encoding. Returns the refusal, or 0:
    // MSG_PASSWORD_UNENCODABLE when the encoding lacks one of its characters,
    // MSG_PASSWORD_TOO_LONG when it cannot be recorded (encrypting: over 255
    // bytes; decrypting: over 255 bytes as given and in every old code page, one
    // of which the trailer may yet show).
    int32_t PreparePassword();
    // Keys the job with the bytes the source's trailer records, which the typed
    // password matched in an old code page.
    void KeyWithRecordedPassword(const std::string& strRecorded);

    // The job has started: from here on its ending ends the host's progress too.
    void StartProgress();
    // The bytes of the source done so far, for the host (SetProgressBytes).
    void ReportBytesDone(int64_t nDone);
    // Ends the job (StopJob) when its host has asked it to stop.
    void StopIfRequested() const;

    // The message with the file it is about, as the user named it.
    JobError ErrorFor(int32_t nMessageId, int nError) const;

    // What the source was when it was opened: its status, and its size (-1 when its
    // length is known only once it has been read).
    void RememberSource(const struct stat& status, int64_t nSize);
    const struct stat& SourceStatus() const { return m_sourceStatus; }
    int64_t SourceSize() const { return m_nSourceSize; }
    // Permission bits for a destination that does not exist yet: no more than the
    // source grants (its read and write bits; the umask still applies).
    mode_t NewDestinationMode() const;

private:
    JobSettings m_settings;
    std::string m_strTypedPassword;
    IJobHost& m_host;
    IFileLayer& m_layer;
    CRuntimeRandom m_random;
    bool m_bProgressStarted = false;
    struct stat m_sourceStatus {};
    int64_t m_nSourceSize = 0;
};

using JobBody = JobOutcome (*)(CJobContext& context);

// Claims the busy flag, copies the settings, makes the checks, then runs body
// under the guard: a JobStop shows its message, any other standard exception
// (memory exhausted, say) shows MSG_JOB_BROKE_OFF with what is known of its
// reason; either way nothing is kept.
JobOutcome RunGuardedJob(const JobSettings& settings, IJobHost& host, IFileLayer& layer, std::atomic<bool>& bBusy,
                         JobBody body);

// Opens the job's source (MSG_SOURCE_UNREADABLE when it cannot be, or is not a
// regular file). nSize is -1 for a source whose length is known only once it has
// been read (a pipe or a terminal on standard input, a file of /proc): only
// encrypting with methods 0 and 1 can take one; any other job is refused
// (MSG_STREAM_SOURCE).
int OpenJobSource(CJobContext& context, int64_t& nSize);

// When decrypting: the length of the source's trailer, 0 without one. A trailer
// whose password the typed one matches in an old code page keys the job with
// the recorded bytes. A source that ends with no trailer (MSG_NO_TRAILER, not for
// an empty one) or with one that records other settings than the chosen ones
// (MSG_TRAILER_MISMATCH; MSG_TRAILER_TYPE_UNCHOOSABLE when it records the
// password given and a type nobody can choose) is refused, unless forced or the
// host's user chooses to go on; one that records the chosen type and method but
// another password is refused unless forced, without asking (MSG_TRAILER_MISMATCH,
// its exact message MSG_WRONG_PASSWORD); a password that is then longer than a
// trailer can record is refused (MSG_PASSWORD_TOO_LONG); a read that fails on the way fails the job
// (MSG_READ_FAILED) rather than pass for "no trailer".
int64_t MeasureSourceTrailer(CJobContext& context, int nSource);

// Reads exactly nLength bytes: a failed read is MSG_READ_FAILED, a source that ends
// early MSG_SOURCE_SHRANK (it became shorter) or MSG_SOURCE_SIZE_UNTRUE (it never
// held what its size says).
void ReadSourceBytes(CJobContext& context, int nSource, unsigned char* pBuffer, size_t nLength);
// ReadSourceBytes as the pipeline calls it, from its reader thread.
SourceReader SourceReaderOf(CJobContext& context, int nSource);

// Reads up to nLength bytes of a source of unknown length; fewer only at its end.
size_t ReadStreamBytes(CJobContext& context, int nSource, unsigned char* pBuffer, size_t nLength);

// Closes the source once all of it has been read, and fails the job
// (MSG_SOURCE_CHANGED) when the file changed meanwhile: the output would not
// match any state of it.
void FinishReadingSource(CJobContext& context, CLayerFile& source);

// The job's output: written through CDestinationFile, its head kept for the trailer.
class CJobOutput {
public:
    explicit CJobOutput(CJobContext& context);
    // MSG_DEST_UNCREATABLE; MSG_FIFO_WITHOUT_READER for a FIFO without a reader,
    // unless the host announces the wait; MSG_DEST_PLANTED_STREAM for a FIFO or
    // device that another user left in a shared folder.
    void Open();
    // MSG_WRITE_FAILED; nothing once a stop was requested (the job ends instead).
    void Write(const unsigned char* pData, size_t nLength);
    // The trailer when encrypting, then the output is flushed and put in place
    // (MSG_WRITE_FAILED); or, for a batch's group, written out and handed to it.
    void Finish();

private:
    CJobContext& m_context;
    std::unique_ptr<CDestinationFile> m_file;
    int64_t m_nWritten = 0;
    unsigned char m_abHead[16] = {};
};

// The successful ending: open the output with its program, or say that the job is done.
void ReportCompletion(CJobContext& context);
