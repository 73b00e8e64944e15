// The dialog's side of a job: the start buttons, the job its worker runs, how
// the window hears of the job's progress, messages and end, and the progress
// display that the job drives.
#include <QAccessible>
#include <QMessageBox>
#include <QUrl>

#include <memory>

#include "files/file_layer.h"
#include "jobs/jobs.h"
#include "res/dialog_102.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui/message_box.h"
#include "ui/window_job_host.h"

using namespace dialog102;

void CCryptDlg::OnEncrypt()
{
    UpdateData(true);
    m_settings.direction = Direction::Encrypt;
    TakeTypedFolderAsBatch();
    if (ConfirmStart())
        PostCommand(ID_START_JOB);
}

void CCryptDlg::OnDecrypt()
{
    UpdateData(true);
    m_settings.direction = Direction::Decrypt;
    TakeTypedFolderAsBatch();
    if (ConfirmStart())
        PostCommand(ID_START_JOB);
}

void CCryptDlg::OnStartJob()
{
    if (InBatchMode()) {
        StartBatchJob();
        return;
    }
    // Connected here, on the window's thread, before the worker can report
    // anything. The worker's thread object keeps the host and is deleted on
    // this thread once the worker has ended.
    auto pHost = std::make_shared<CWindowJobHost>();
    ConnectJobHost(*pHost);
    // The worker works from a copy: editing the window during a job, or
    // starting another, leaves the running job as it began.
    m_jobRunner.Start([pHost, settings = m_settings](std::atomic<bool>& bBusy, const CStopRequest& stop) {
        return WorkerThreadProc(settings, *pHost, bBusy, stop);
    });
}

JobOutcome CCryptDlg::WorkerThreadProc(const JobSettings& settings, CWindowJobHost& host, std::atomic<bool>& bBusy,
                                       const CStopRequest& stop)
{
    host.SetStopRequest(stop);
    // A start while another job runs finds the busy flag set and ends here
    // without a word.
    return RunJob(settings, host, PosixFileLayer(), bBusy);
}

void CCryptDlg::ConnectJobHost(const CWindowJobHost& host)
{
    // Queued: the job goes on while the window shows its progress, in the order
    // the job reported it.
    connect(&host, &CWindowJobHost::progressStarted, this, &CCryptDlg::OnJobProgressStarted, Qt::QueuedConnection);
    connect(&host, &CWindowJobHost::progressChanged, this, &CCryptDlg::OnJobProgress, Qt::QueuedConnection);
    connect(&host, &CWindowJobHost::progressEnded, this, &CCryptDlg::OnJobProgressEnded, Qt::QueuedConnection);
    connect(&host, &CWindowJobHost::outputToOpen, this, &CCryptDlg::OnOpenJobOutput, Qt::QueuedConnection);
    // Blocking: the job waits until the user has closed the box or answered.
    connect(&host, &CWindowJobHost::messageShown, this, &CCryptDlg::OnJobMessage, Qt::BlockingQueuedConnection);
    connect(&host, &CWindowJobHost::errorShown, this, &CCryptDlg::OnJobError, Qt::BlockingQueuedConnection);
    connect(&host, &CWindowJobHost::decryptAnywayAsked, this, &CCryptDlg::OnAskToDecryptAnyway,
            Qt::BlockingQueuedConnection);
    connect(&host, &CWindowJobHost::batchResultShown, this, &CCryptDlg::OnBatchResult, Qt::BlockingQueuedConnection);
}

void CCryptDlg::OnJobProgressStarted()
{
    m_strSavedTitle = windowTitle();
    // A visible way to stop: the same question as Escape and the close box.
    SetDlgItemText(IDCANCEL, QString::fromStdString(LoadMessage(MSG_STOP)));
}

void CCryptDlg::OnJobProgress(int nPercent, const QString& strTitle)
{
    setWindowTitle(strTitle);
    SetProgress(nPercent);
}

void CCryptDlg::OnJobProgressEnded()
{
    setWindowTitle(m_strSavedTitle);
    SetProgress(0);
    SetDlgItemText(IDCANCEL, QString::fromStdString(LoadMessage(MSG_CLOSE)));
}

// A job that has something to say has ended, or is about to: whether to stop it
// is no longer the question, and its box is the only one left.
void CCryptDlg::OnJobMessage(int nId, MessageIcon icon, const std::string& strArgument)
{
    WithdrawStopQuestion();
    ShowMessageBox(this, nId, icon, strArgument);
}

void CCryptDlg::OnJobError(const JobError& error)
{
    WithdrawStopQuestion();
    // The window says exactly what is wrong where the job knows it (the password alone).
    ShowErrorBox(this, WithExactMessage(error));
}

void CCryptDlg::OnAskToDecryptAnyway(const JobError& refusal, bool* pbYes)
{
    // No also ends the job, with nothing written.
    WithdrawStopQuestion();
    *pbYes = AskToDecryptAnywayBox(this, refusal);
}

void CCryptDlg::OnOpenJobOutput(const QString& strPath)
{
    WithdrawStopQuestion();
    // The job is done all the same: say so, and that nothing could open it.
    OpenUrl(QUrl::fromLocalFile(strPath), [this](bool bOpened) {
        if (!bOpened)
            ShowMessageBox(this, MSG_DONE_BUT_NOT_OPENED, MessageIcon::Exclamation, {});
    });
}

void CCryptDlg::AskToStopJob()
{
    // The window manager may ask to close again while the question is open.
    if (m_pStopQuestion)
        return;
    if (AskYesNo(this, MSG_ASK_STOP, &m_pStopQuestion))
        m_jobRunner.StopJobs();
}

void CCryptDlg::WithdrawStopQuestion()
{
    if (m_pStopQuestion)
        m_pStopQuestion->reject();
}

void CCryptDlg::OnJobEnded()
{
    if (!IsBusy())
        WithdrawStopQuestion();
}

void CCryptDlg::OnJobStopped()
{
    ShowMessageBox(this, MSG_JOB_STOPPED, MessageIcon::Exclamation, {});
}

void CCryptDlg::SetProgress(int32_t nPercent)
{
    m_nPercent = nPercent;
    if (QWidget* pBar = GetDlgItem(IDC_PROGRESS)) {
        pBar->repaint();
        QAccessibleValueChangeEvent event(pBar, nPercent);
        QAccessible::updateAccessibility(&event);
    }
}
