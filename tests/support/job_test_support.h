#pragma once
// Shared by the jobs' and the command line's tests: a host that records what a
// job said, a temporary folder, and file helpers.

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "files/file_layer.h"
#include "jobs/job_host.h"
#include "jobs/job_settings.h"
#include "jobs/jobs.h"
#include "testkit/bytes.h"

// Everything a job told its host, in order.
class CRecordingHost : public IJobHost {
public:
    // Ask: asked whether to decrypt anyway; Wait: told that the job waits for a FIFO's reader;
    // CodePage: told the old code page the password matched in; Started, Progress
    // and Ended: the job's progress.
    enum class Kind { Message, Started, Progress, Ended, Open, Ask, Wait, CodePage };
    struct Event {
        Kind kind;
        int nValue = 0;  // message id, percentage
        MessageIcon icon = MessageIcon::Stop;
        std::string strText;     // argument, path
        int64_t nFileSize = -1;  // Open: the size of the file when it was handed over
        std::string strPath;     // an error's file
        int nError = 0;          // an error's errno
        int nExactId = 0;        // an error's exact message, 0 when it has none
    };

    virtual ~CRecordingHost() = default;

    void ShowMessage(int nId, MessageIcon icon, const std::string& strArgument) override;
    void ShowError(const JobError& error) override;
    ForceAnswer AskToDecryptAnyway(const JobError& refusal) override;
    bool AnnounceWaitForReader(const std::string& strPath) override;
    void NotePasswordCodePage(int nCodePage) override;
    void ProgressStarted() override;
    void SetProgress(int nPercent) override;
    void ProgressEnded() override;
    void OpenWithDefaultProgram(const std::string& strPath) override;

    std::vector<int> MessageIds() const;
    std::vector<int> ProgressValues() const;
    std::vector<int> CodePages() const;
    const std::vector<Event>& Events() const { return m_events; }
    // Between a start of progress and its end: a window would still show the job's percentage.
    bool ShowsProgress() const { return m_bShowsProgress; }
    // The first message event, or null.
    const Event* FirstMessage() const;

    ForceAnswer m_forceAnswer = ForceAnswer::NotAsked;  // what AskToDecryptAnyway answers
    bool m_bWaitForReader = true;                       // what AnnounceWaitForReader answers

private:
    // The values of the events of one kind, in order.
    std::vector<int> ValuesOf(Kind kind) const;

    bool m_bShowsProgress = false;
    std::vector<Event> m_events;
};

// A fresh folder, removed with everything in it at the end.
class CTempFolder {
public:
    // In TMPDIR, or /tmp when that is not set.
    CTempFolder();
    explicit CTempFolder(const std::string& strBase);
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Path() const { return m_strPath; }
    std::string operator/(const std::string& strName) const { return m_strPath + "/" + strName; }
    // Names of the entries, sorted.
    std::vector<std::string> Entries() const;

private:
    std::string m_strPath;
};

// Names of the entries of strFolder, sorted.
std::vector<std::string> FolderEntries(const std::string& strFolder);

Bytes PatternBytes(size_t nLength, uint32_t nSeed = 1);
void WriteFile(const std::string& strPath, const Bytes& bytes);
Bytes ReadFile(const std::string& strPath);
bool PathExists(const std::string& strPath);
Bytes Concat(const Bytes& a, const Bytes& b);

JobSettings MakeSettings(const std::string& strSource, const std::string& strDest, const std::string& strPassword,
                         TypeIndex type, Method method, Direction direction);

// Runs RunJob with a busy flag of its own and checks that the flag ends clear.
JobOutcome RunOneJob(const JobSettings& settings, CRecordingHost& host, IFileLayer& layer = PosixFileLayer());

std::string TestDataPath(const std::string& strName);

// Sets an environment variable (null: unsets it) for the life of the object.
class CScopedEnvironment {
public:
    CScopedEnvironment(const char* pszName, const char* pszValue);
    ~CScopedEnvironment();
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    std::string m_strName;
    std::string m_strOld;
    bool m_bWasSet;
};

// The threads of this process now, and how many of those running now are not
// among them: to see that a job's workers are gone (a thread that has ended since
// does not count).
std::set<std::string> ThreadsOfProcess();
int ThreadsStartedSince(const std::set<std::string>& before);
