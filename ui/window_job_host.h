#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <string>

#include "jobs/jobs.h"
#include "res/progress_title.h"

// How a job on the worker thread reaches the window: by the signals below, which
// the window connects to and serves on its own thread. The host knows no window
// and touches no widget. Progress and the opening of the output are posted and
// the job goes on at once; a message, an error and the question make the job
// wait until the window's thread has shown them and the user has answered, so
// that the job ends (title back, bar empty, busy flag clear) only once its
// last message has been read.
class CWindowJobHost final : public QObject, public IJobHost {
    Q_OBJECT

public:
    CWindowJobHost() = default;

    // The request that stops this host's job, known once its worker runs:
    // set there before the job begins, and read only by the job.
    void SetStopRequest(const CStopRequest& stop) { m_pStop = &stop; }

    void ShowMessage(int nId, MessageIcon icon, const std::string& strArgument) override;
    void ShowError(const JobError& error) override;
    // The window has no --force: it asks, Yes or No.
    ForceAnswer AskToDecryptAnyway(const JobError& refusal) override;
    // A FIFO without a reader is refused: the wait for one sits in the system's
    // open, which no Stop can end, and the window never closes while a job runs.
    bool AnnounceWaitForReader(const std::string& strPath) override;
    void ProgressStarted() override;
    void SetProgress(int nPercent) override;
    void ProgressEnded() override;
    void OpenWithDefaultProgram(const std::string& strPath) override;
    const CStopRequest* StopRequest() const override { return m_pStop; }
    // A batch has ended: its counts, and a line for each file that was not done.
    void ShowBatchResult(int nDone, int nSkipped, int nFailed, const QStringList& notDone);

signals:
    // The job's work begins: the window keeps the title it is to put back.
    void progressStarted();
    // strTitle is message MSG_PROGRESS_TITLE for nPercent.
    void progressChanged(int nPercent, const QString& strTitle);
    // The job has ended, after its last message: the title and bar as they were.
    void progressEnded();
    // Connected blocking: the arguments stay the job's, and the job waits.
    void messageShown(int nId, MessageIcon icon, const std::string& strArgument);
    void errorShown(const JobError& error);
    // Connected blocking: the window sets *pbYes to the user's answer before the job goes on.
    void decryptAnywayAsked(const JobError& refusal, bool* pbYes);
    void outputToOpen(const QString& strPath);
    // Connected blocking, as a message is.
    void batchResultShown(int nDone, int nSkipped, int nFailed, const QStringList& notDone);

private:
    const CStopRequest* m_pStop = nullptr;
    CProgressTitle m_progressTitle;  // the job's thread alone uses it
};
