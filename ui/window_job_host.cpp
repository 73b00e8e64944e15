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
        &dlg, [&dlg, &refusal, &bYes] { bYes = AskToDecryptAnywayBox(&dlg, refusal); }, Qt::BlockingQueuedConnection);
    return bYes ? ForceAnswer::DecryptAnyway : ForceAnswer::Declined;
}

void CWindowJobHost::ProgressStarted()
{
    CCryptDlg& dlg = m_dlg;
    QString strTitle;
    QMetaObject::invokeMethod(
        &dlg, [&dlg, &strTitle] { strTitle = dlg.windowTitle(); }, Qt::BlockingQueuedConnection);
    m_strSavedTitle = strTitle;
}

// The text is made here, on the job's thread: the window's thread only shows it.
void CWindowJobHost::SetProgress(int nPercent)
{
    ShowTitleAndBar(QString::fromStdString(m_progressTitle.For(nPercent)), nPercent);
}

void CWindowJobHost::ProgressEnded()
{
    ShowTitleAndBar(m_strSavedTitle, 0);
}

void CWindowJobHost::ShowTitleAndBar(const QString& strTitle, int nPercent)
{
    CCryptDlg& dlg = m_dlg;
    QMetaObject::invokeMethod(
        &dlg,
        [&dlg, strTitle, nPercent] {
            dlg.setWindowTitle(strTitle);
            dlg.SetProgress(nPercent);
        },
        Qt::QueuedConnection);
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
