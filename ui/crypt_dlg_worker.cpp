// The dialog's side of a job: the start buttons, the job its worker runs, how
// the window hears of the job's end, and the progress display that the job drives.
#include <QAccessible>
#include <QMessageBox>

#include "files/file_layer.h"
#include "jobs/jobs.h"
#include "res/dialog_102.h"
#include "res/message_ids.h"
#include "ui/crypt_dlg.h"
#include "ui/message_box.h"
#include "ui/window_job_host.h"

using namespace dialog102;

void CCryptDlg::OnEncrypt()
{
    UpdateData(true);
    m_settings.direction = Direction::Encrypt;
    PostCommand(ID_START_JOB);
}

void CCryptDlg::OnDecrypt()
{
    UpdateData(true);
    m_settings.direction = Direction::Decrypt;
    PostCommand(ID_START_JOB);
}

void CCryptDlg::OnStartJob()
{
    // The worker works from a copy: editing the window during a job, or
    // starting another, leaves the running job as it began.
    m_jobRunner.Start([this, settings = m_settings](std::atomic<bool>& bBusy, const CStopRequest& stop) {
        return WorkerThreadProc(settings, bBusy, stop);
    });
}

JobOutcome CCryptDlg::WorkerThreadProc(const JobSettings& settings, std::atomic<bool>& bBusy, const CStopRequest& stop)
{
    CWindowJobHost host(*this, stop);
    // A start while another job runs finds the busy flag set and ends here
    // without a word.
    return RunJob(settings, host, PosixFileLayer(), bBusy);
}

void CCryptDlg::AskToStopJob()
{
    // The window manager may ask to close again while the question is open.
    if (m_pStopQuestion)
        return;
    if (AskYesNo(this, MSG_ASK_STOP, &m_pStopQuestion))
        m_jobRunner.StopJobs();
}

void CCryptDlg::OnJobEnded()
{
    if (m_pStopQuestion && !IsBusy())
        m_pStopQuestion->reject();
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
