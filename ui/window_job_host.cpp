/*
 * Each IJobHost call becomes one emit of its signal; whether the job waits depends on how the
 * window connected that signal. The progress title is formatted here from the percentage, so the
 * window only displays the text.
 */
#include "ui/window_job_host.h"

void CWindowJobHost::ShowMessage(int nId, MessageIcon icon, const std::string& strArgument)
{
    emit messageShown(nId, icon, strArgument);
}

void CWindowJobHost::ShowError(const JobError& error)
{
    emit errorShown(error);
}

ForceAnswer CWindowJobHost::AskToDecryptAnyway(const JobError& refusal)
{
    // Stays false if no slot answers, so an unconnected signal means Declined.
    bool bYes = false;
    emit decryptAnywayAsked(refusal, &bYes);
    return bYes ? ForceAnswer::DecryptAnyway : ForceAnswer::Declined;
}

bool CWindowJobHost::AnnounceWaitForReader(const std::string& strPath)
{
    static_cast<void>(strPath);
    return false;
}

void CWindowJobHost::ProgressStarted()
{
    emit progressStarted();
}

// The text is made here, on the job's thread: the window's thread only shows it.
void CWindowJobHost::SetProgress(int nPercent)
{
    emit progressChanged(nPercent, QString::fromStdString(m_progressTitle.For(nPercent)));
}

void CWindowJobHost::ProgressEnded()
{
    emit progressEnded();
}

void CWindowJobHost::OpenWithDefaultProgram(const std::string& strPath)
{
    emit outputToOpen(QString::fromStdString(strPath));
}

void CWindowJobHost::ShowBatchResult(int nDone, int nSkipped, int nFailed, const QStringList& notDone)
{
    emit batchResultShown(nDone, nSkipped, nFailed, notDone);
}
