// The dialog's side of a job: the start buttons, the worker thread and the
// progress display that the job drives.
#include <QAccessible>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QThread>

#include "jobs/jobs.h"
#include "res/dialog_102.h"
#include "res/message_ids.h"
#include "ui/crypt_dlg.h"
#include "ui/job_worker.h"
#include "ui/message_box.h"
#include "ui/window_job_host.h"

using namespace dialog102;

void CCryptDlg::OnEncrypt()
{
    UpdateData(true);
    m_nDirection = +1;
    PostCommand(ID_START_JOB);
}

void CCryptDlg::OnDecrypt()
{
    UpdateData(true);
    m_nDirection = -1;
    PostCommand(ID_START_JOB);
}

JobSettings CCryptDlg::CopyJobSettings() const
{
    JobSettings settings;
    settings.strSource = m_strSource;
    settings.strDest = m_strDest;
    settings.strPassword = m_strPassword;
    settings.nType = m_nType;
    settings.nMethod = m_nMethod;
    settings.nDirection = m_nDirection;
    settings.bRunAfter = m_bRunAfter;
    return settings;
}

void CCryptDlg::OnStartJob()
{
    // The worker works from a copy: editing the window during a job, or
    // starting another, leaves the running job as it began.
    auto* pWorker = new CJobWorker(
        [this, settings = CopyJobSettings()](const CStopRequest& stop) { WorkerThreadProc(settings, stop); }, this);
    connect(pWorker, &QThread::finished, pWorker, &QObject::deleteLater);
    m_hWorker = pWorker;
    pWorker->start();
}

void CCryptDlg::WorkerThreadProc(JobSettings settings, const CStopRequest& stop)
{
    CWindowJobHost host(*this, stop);
    // A start while another job runs finds the busy flag set and ends here
    // without a word. A stopped job has said nothing: the window says why it ended.
    const JobOutcome outcome = RunJob(settings, host, m_bBusy);
    if (outcome != JobOutcome::Busy)
        QMetaObject::invokeMethod(this, &CCryptDlg::OnJobEnded, Qt::QueuedConnection);
    if (outcome == JobOutcome::Stopped)
        host.ShowMessage(MSG_JOB_STOPPED, MessageIcon::Exclamation, {});
    // The pause after a job; cut short when the window goes.
    m_endPauses.tryAcquire(1, 500);
}

void CCryptDlg::AskToStopJob()
{
    // The window manager may ask to close again while the question is open.
    if (m_pStopQuestion)
        return;
    if (AskYesNo(this, MSG_ASK_STOP, &m_pStopQuestion))
        StopJobs();
}

void CCryptDlg::OnJobEnded()
{
    if (m_pStopQuestion && !IsBusy())
        m_pStopQuestion->reject();
}

void CCryptDlg::StopJobs()
{
    // Every worker has a request of its own: one whose job has ended meanwhile
    // ignores it, and no later job can inherit it.
    for (auto* pWorker : findChildren<CJobWorker*>(Qt::FindDirectChildrenOnly))
        pWorker->RequestStop();
}

void CCryptDlg::WaitForWorkers()
{
    // No job begins once the window is going (the flag is taken, as a close
    // takes it), so a worker is at most in its pause. Should a job still be
    // running, its calls into the window are served meanwhile so that it can
    // finish instead of waiting for a window that waits for it.
    m_bBusy.exchange(true);
    const QList<QThread*> workers = findChildren<QThread*>(Qt::FindDirectChildrenOnly);
    m_endPauses.release(static_cast<int>(workers.size()));
    for (QThread* pWorker : workers) {
        while (!pWorker->wait(QDeadlineTimer(20)))
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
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
