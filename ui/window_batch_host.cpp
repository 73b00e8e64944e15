/*
 * Sits between the batch engine and a CWindowJobHost. Until the first FileStarted, messages and
 * errors pass straight through; after it, each skipped or failed file becomes one NotDoneLine in
 * m_notDone. Per-file progress is dropped in favour of BatchPercent, sent only on change.
 * BatchEnded shows the whole list once, may open the folder, then ends the progress.
 */
#include "ui/window_batch_host.h"

#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/window_job_host.h"

namespace {

// A message that holds the file's name in its text gets its clause without the
// name, as the name stands in front of it already.
JobError InLineWords(const JobError& error)
{
    JobError worded = error;
    if (error.nMessageId == MSG_SOURCE_MISSING)
        worded.nMessageId = MSG_CLI_SOURCE_MISSING;
    return worded;
}

}  // namespace

std::string NotDoneLine(const BatchFileResult& result)
{
    // Uses the file the error names, else the source's printable name. With no message id the line
    // is the name alone, as "a.txt"; otherwise "a.txt: clause", plus ": reason" when one is given.
    const JobError error = InLineWords(result.error);
    std::string strFile = ErrorFileToAdd(error);
    if (strFile.empty())
        strFile = PrintableFileName(result.strSource);
    if (error.nMessageId == 0)
        return strFile;
    std::string strLine =
        strFile + ": " +
        FormatMessage(ClauseFormOf(static_cast<MessageId>(error.nMessageId)), ErrorPlaceholderArgument(error));
    if (const std::string strReason = ErrorReasonToAdd(error); !strReason.empty())
        strLine += ": " + strReason;
    return strLine;
}

int BatchPercent(const BatchProgress& progress)
{
    // With no bytes to count, the share of files is used: nFile 3 of nFiles 4 gives 75, and no
    // files gives 0 rather than a division by zero. Otherwise 512 of 2048 bytes gives 25.
    if (progress.nBytesTotal <= 0)
        return progress.nFiles > 0 ? progress.nFile * 100 / progress.nFiles : 0;
    return static_cast<int>(progress.nBytesDone * 100 / progress.nBytesTotal);
}

CWindowBatchHost::CWindowBatchHost(CWindowJobHost& host, std::string strFolder, bool bOpenFolder)
    : m_host(host), m_strFolder(std::move(strFolder)), m_bOpenFolder(bOpenFolder)
{
}

void CWindowBatchHost::ShowMessage(int nId, MessageIcon icon, const std::string& strArgument)
{
    // Once files run, each one's outcome comes with FileEnded.
    if (!m_bStarted)
        m_host.ShowMessage(nId, icon, strArgument);
}

void CWindowBatchHost::ShowError(const JobError& error)
{
    if (!m_bStarted)
        m_host.ShowError(error);
}

const CStopRequest* CWindowBatchHost::StopRequest() const
{
    return m_host.StopRequest();
}

void CWindowBatchHost::FileStarted(const std::string& strSource, const std::string& strDest)
{
    static_cast<void>(strSource);
    static_cast<void>(strDest);
    if (m_bStarted)
        return;
    m_bStarted = true;
    m_host.ProgressStarted();
}

void CWindowBatchHost::FileEnded(const BatchFileResult& result)
{
    if (result.outcome != BatchFileOutcome::Done)
        m_notDone << QString::fromStdString(NotDoneLine(result));
}

void CWindowBatchHost::BatchProgressChanged(const BatchProgress& progress)
{
    const int nPercent = BatchPercent(progress);
    // m_nPercent starts at -1, so the first report, even 0, reaches the window; repeats are
    // dropped.
    if (nPercent == m_nPercent)
        return;
    m_nPercent = nPercent;
    m_host.SetProgress(nPercent);
}

void CWindowBatchHost::BatchEnded(const BatchSummary& summary)
{
    m_host.ShowBatchResult(summary.nDone, summary.nSkipped, summary.nFailed, m_notDone);
    if (m_bOpenFolder && summary.nDone > 0)
        m_host.OpenWithDefaultProgram(m_strFolder);
    // The window set its title aside only on ProgressStarted, so it is restored only then, and
    // only after the blocking result box.
    if (m_bStarted)
        m_host.ProgressEnded();
}
