#include "ui/window_job_host.h"

#include <QMetaObject>
#include <QString>
#include <QUrl>

#include "res/message_ids.h"
#include "ui/crypt_dlg.h"
#include "ui/message_box.h"

void CWindowJobHost::ShowMessage(int nId, MessageIcon icon, const std::string& strArgument)
{
    CCryptDlg& dlg = m_dlg;
    QMetaObject::invokeMethod(
        &dlg, [&dlg, nId, icon, &strArgument] { ShowMessageBox(&dlg, nId, icon, strArgument); },
        Qt::BlockingQueuedConnection);
}

void CWindowJobHost::ShowError(const JobError& error)
{
    CCryptDlg& dlg = m_dlg;
    QMetaObject::invokeMethod(
        &dlg, [&dlg, &error] { ShowErrorBox(&dlg, error); }, Qt::BlockingQueuedConnection);
}

ForceAnswer CWindowJobHost::AskToDecryptAnyway(const JobError& refusal)
{
    CCryptDlg& dlg = m_dlg;
    bool bYes = false;
    QMetaObject::invokeMethod(
        &dlg, [&dlg, &refusal, &bYes] { bYes = AskToDecryptAnywayBox(&dlg, refusal); },
        Qt::BlockingQueuedConnection);
    return bYes ? ForceAnswer::DecryptAnyway : ForceAnswer::Declined;
}

std::string CWindowJobHost::GetTitle()
{
    CCryptDlg& dlg = m_dlg;
    std::string strTitle;
    QMetaObject::invokeMethod(
        &dlg, [&dlg, &strTitle] { strTitle = dlg.windowTitle().toStdString(); }, Qt::BlockingQueuedConnection);
    return strTitle;
}

void CWindowJobHost::SetTitle(const std::string& strTitle)
{
    CCryptDlg& dlg = m_dlg;
    QMetaObject::invokeMethod(
        &dlg, [&dlg, title = QString::fromStdString(strTitle)] { dlg.setWindowTitle(title); },
        Qt::QueuedConnection);
}

void CWindowJobHost::SetProgress(int nPercent)
{
    CCryptDlg& dlg = m_dlg;
    QMetaObject::invokeMethod(&dlg, [&dlg, nPercent] { dlg.SetProgress(nPercent); }, Qt::QueuedConnection);
}

void CWindowJobHost::PumpOneMessage()
{
    // Nothing to do: this thread has no events of its own. The window's
    // thread serves the window all along, so it never waits for the job.
}

void CWindowJobHost::OpenWithDefaultProgram(const std::string& strPath)
{
    CCryptDlg& dlg = m_dlg;
    QMetaObject::invokeMethod(
        &dlg,
        [&dlg, url = QUrl::fromLocalFile(QString::fromStdString(strPath))] {
            // The job is done all the same: say so, and that nothing could open it.
            dlg.OpenUrl(url, [&dlg](bool bOpened) {
                if (!bOpened)
                    ShowMessageBox(&dlg, MSG_DONE_BUT_NOT_OPENED, MessageIcon::Exclamation, {});
            });
        },
        Qt::QueuedConnection);
}
