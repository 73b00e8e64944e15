#pragma once
#include <QString>

#include "jobs/jobs.h"
#include "res/progress_title.h"

class CCryptDlg;

// How a job on the worker thread reaches the window. Everything that touches
// the window runs on the window's thread: title and progress are posted and
// the job goes on at once; a message box, or reading the title, makes the job
// wait until the window's thread has done it. While the job works, the title
// shows its percentage (message MSG_PROGRESS_TITLE); at its end the title it
// had before comes back.
class CWindowJobHost final : public IJobHost {
public:
    CWindowJobHost(CCryptDlg& dlg, const CStopRequest& stop) : m_dlg(dlg), m_stop(stop) {}

    void ShowMessage(int nId, MessageIcon icon, const std::string& strArgument) override;
    void ShowError(const JobError& error) override;
    // The window has no --force: it asks, Yes or No.
    ForceAnswer AskToDecryptAnyway(const JobError& refusal) override;
    void ProgressStarted() override;
    void SetProgress(int nPercent) override;
    void ProgressEnded() override;
    void OpenWithDefaultProgram(const std::string& strPath) override;
    const CStopRequest* StopRequest() const override { return &m_stop; }

private:
    void ShowTitleAndBar(const QString& strTitle, int nPercent);

    CCryptDlg& m_dlg;
    const CStopRequest& m_stop;
    QString m_strSavedTitle;
    CProgressTitle m_progressTitle;
};
