#pragma once
#include <cstdint>
#include <string>

#include "jobs/job_error.h"
#include "jobs/stop_request.h"

enum class MessageIcon { Stop, Exclamation };

// A host's answer when a decryption meets a trailer that advises against it.
enum class ForceAnswer {
    NotAsked,       // the job is refused with its message, as without a host that asks
    DecryptAnyway,  // the user chose to go on
    Declined,       // the user chose not to: the job ends without another word
};

// Whoever started a job: the window, the command line, or a test that records
// what the job said. A job calls these on its own thread; the host decides how
// to reach its user from there.
class IJobHost {
public:
    // Shows message nId (its text through LoadMessage); strArgument fills the
    // text's one placeholder when it has one (MSG_SOURCE_MISSING: the source path;
    // MSG_READ_FAILED and MSG_WRITE_FAILED: the system's reason).
    virtual void ShowMessage(int nId, MessageIcon icon, const std::string& strArgument) = 0;
    // A refusal or failure, with the file it concerns and the system's reason. A
    // host that cannot show more than the message shows just that.
    virtual void ShowError(const JobError& error)
    {
        ShowMessage(error.nMessageId, MessageIcon::Stop, ErrorPlaceholderArgument(error));
    }
    // Before a decryption is refused because the source has no trailer
    // (MSG_NO_TRAILER) or one that records another type or method
    // (MSG_TRAILER_MISMATCH, MSG_TRAILER_TYPE_UNCHOOSABLE): a host that can ask its
    // user returns the answer. The command line has --force for this and does not
    // ask. A trailer that differs from the chosen settings in the password alone is
    // never asked about.
    virtual ForceAnswer AskToDecryptAnyway(const JobError& refusal)
    {
        static_cast<void>(refusal);
        return ForceAnswer::NotAsked;
    }
    // The destination is a FIFO that no program reads from yet. True: the host has
    // told its user that the job waits for a reader (and how to stop it); false
    // refuses the job at once (MSG_FIFO_WITHOUT_READER).
    virtual bool AnnounceWaitForReader(const std::string& strPath)
    {
        static_cast<void>(strPath);
        return false;
    }
    // The typed password matched the one the source's trailer records only in old
    // code page nCodePage (1252, 932, ...), and the job keys with those bytes. A
    // host that says nothing more than that the job is done ignores it.
    virtual void NotePasswordCodePage(int nCodePage) { static_cast<void>(nCodePage); }
    // Progress: the job's work begins (the window keeps the title it is to put
    // back), then each change of the percentage done, 0 to 100 (the window shows
    // it in its title and bar, the command line in its progress line), and once
    // the job has ended, after its last message, the end (the display as it was).
    // A job refused before its work began reports none of them.
    virtual void ProgressStarted() = 0;
    virtual void SetProgress(int nPercent) = 0;
    // Beside the percentage, as the job goes on: the bytes of the source done so
    // far and its size (-1: known only once all of it is read), for a host
    // that tells amounts, speed and time left.
    virtual void SetProgressBytes(int64_t nDone, int64_t nTotal)
    {
        static_cast<void>(nDone);
        static_cast<void>(nTotal);
    }
    virtual void ProgressEnded() = 0;
    // Opens strPath with its default program (the run-after option).
    virtual void OpenWithDefaultProgram(const std::string& strPath) = 0;
    // The request that ends this host's job early, or null when it cannot be stopped.
    virtual const CStopRequest* StopRequest() const { return nullptr; }

protected:
    ~IJobHost() = default;
};
