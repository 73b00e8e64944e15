/*
 * Writes the command line's messages, errors and progress to stderr. ErrorLine turns an error into
 * one line of the form FILE: clause: reason. CCliHost remembers the current batch file from
 * FileStarted, so that completions, path-less errors and code-page notes name it. A progress line
 * on screen is erased before any other line is printed, so messages never appear in the middle of
 * it.
 */
#include "cli/cli_host.h"

#include <unistd.h>

#include <cstdio>

#include "base/default_opener.h"
#include "files/file_io.h"
#include "res/message_ids.h"
#include "res/messages.h"

void PrintProblem(const std::string& strText)
{
    // The newline is added here, so message texts carry none.
    const std::string strLine = FormatMessageArgs<MSG_CLI_PROBLEM_LINE>(strText) + "\n";
    std::fputs(strLine.c_str(), stderr);
}

namespace {

// The message's clause form, its placeholder filled as the message's would be:
// each language words the part between the file and the reason its own way.
std::string ClauseText(const JobError& error)
{
    return FormatMessage(ClauseFormOf(static_cast<MessageId>(error.nMessageId)), ErrorPlaceholderArgument(error));
}

// A message that holds the file's name in its text (the window's way) gets the
// command line's clause instead, which the file's name goes in front of as on
// every other line.
JobError InCommandLineWords(const JobError& error)
{
    JobError worded = error;
    // Only MSG_SOURCE_MISSING is reworded; every other id passes through unchanged.
    if (error.nMessageId == MSG_SOURCE_MISSING)
        worded.nMessageId = MSG_CLI_SOURCE_MISSING;
    return worded;
}

// "2 done, 1 failed", with the skipped ones when there are any.
std::string SummaryLine(const BatchSummary& summary)
{
    // There are four forms: with or without a skipped count, and with or without the note that
    // existing destinations were kept.
    if (summary.nSkipped == 0)
        return summary.bKeptExisting ? FormatMessageArgs<MSG_CLI_BATCH_SUMMARY_KEPT>(summary.nDone, summary.nFailed)
                                     : FormatMessageArgs<MSG_CLI_BATCH_SUMMARY>(summary.nDone, summary.nFailed);
    return summary.bKeptExisting
               ? FormatMessageArgs<MSG_CLI_BATCH_SUMMARY_SKIPPED_KEPT>(summary.nDone, summary.nSkipped, summary.nFailed)
               : FormatMessageArgs<MSG_CLI_BATCH_SUMMARY_SKIPPED>(summary.nDone, summary.nSkipped, summary.nFailed);
}

}  // namespace

std::string ErrorLine(const JobError& error)
{
    const JobError worded = InCommandLineWords(error);
    std::string strLine;
    // The file and the reason are added only when ErrorFileToAdd or ErrorReasonToAdd return text.
    // With neither, the line is the clause alone.
    if (const std::string strFile = ErrorFileToAdd(worded); !strFile.empty())
        strLine = strFile + ": ";
    strLine += ClauseText(worded);
    if (const std::string strReason = ErrorReasonToAdd(worded); !strReason.empty())
        strLine += ": " + strReason;
    return strLine;
}

void CCliHost::FileStarted(const std::string& strSource, const std::string& strDest)
{
    // The stored names stay until the next FileStarted. ShowMessage, ShowError, progress and
    // NotePasswordCodePage all read them.
    m_strJobSource = strSource;
    m_strJobDest = strDest;
}

void CCliHost::FileEnded(const BatchFileResult& result)
{
    if (m_bQuiet)
        return;
    // Only Done and Skipped print here. Quiet mode suppresses both.
    if (result.outcome == BatchFileOutcome::Done) {
        ClearProgressLine();
        PrintProblem(PrintableFileName(result.strSource) + " -> " + PrintableFileName(result.strDest) + ": " +
                     LoadMessage(ClauseFormOf(MSG_JOB_DONE)));
    } else if (result.outcome == BatchFileOutcome::Skipped) {
        ClearProgressLine();
        PrintProblem(ErrorLine(result.error));
    }
}

void CCliHost::BatchEnded(const BatchSummary& summary)
{
    // A batch that had failures prints its summary even when quiet.
    if (summary.nFailed == 0 && m_bQuiet)
        return;
    ClearProgressLine();
    PrintProblem(SummaryLine(summary));
}

void CCliHost::ShowMessage(int nId, MessageIcon, const std::string& strArgument)
{
    ClearProgressLine();
    // The progress line is cleared even when quiet mode then suppresses the done message.
    if (nId == MSG_JOB_DONE && m_bQuiet)
        return;
    // Within a batch, completion names the source and the destination. Otherwise the generic
    // message is printed.
    if (nId == MSG_JOB_DONE && !m_strJobSource.empty()) {
        PrintProblem(PrintableFileName(m_strJobSource) + " -> " + PrintableFileName(m_strJobDest) + ": " +
                     LoadMessage(ClauseFormOf(MSG_JOB_DONE)));
        return;
    }
    PrintProblem(FormatMessage(nId, strArgument));
}

void CCliHost::ShowError(const JobError& error)
{
    ClearProgressLine();
    // An error without a path is attributed to the current source. With no source either, it is
    // printed as it stands.
    if (error.strPath.empty() && !m_strJobSource.empty()) {
        JobError named = error;
        named.strPath = m_strJobSource;
        PrintProblem(ErrorLine(named));
        return;
    }
    PrintProblem(ErrorLine(error));
}

bool CCliHost::AnnounceWaitForReader(const std::string& strPath)
{
    ClearProgressLine();
    PrintProblem(FormatMessageArgs<MSG_CLI_WAITING_FOR_READER>(PrintableFileName(strPath)));
    return true;
}

CCliHost::CCliHost(bool bShowProgress, bool bQuiet)
    : m_bShowProgress(bShowProgress), m_bQuiet(bQuiet), m_progressLine(STDERR_FILENO)
{
}

void CCliHost::SetProgressBytes(int64_t nDone, int64_t nTotal)
{
    // A single job passes 0 for both the file number and the file count.
    if (m_bShowProgress)
        ShowProgressLine(m_progressLine.Update(PrintableFileName(m_strJobSource), nDone, nTotal, 0, 0));
}

void CCliHost::BatchProgressChanged(const BatchProgress& progress)
{
    if (m_bShowProgress)
        ShowProgressLine(m_progressLine.Update(PrintableFileName(m_strJobSource), progress.nBytesDone,
                                               progress.nBytesTotal, progress.nFile, progress.nFiles));
}

void CCliHost::ShowProgressLine(const std::string& strLine)
{
    // An empty line from Update draws nothing and leaves m_bLineShown unchanged.
    if (strLine.empty())
        return;
    // The carriage return goes back to column 0, and ESC [ K erases the rest of the line. This way
    // a shorter line leaves no tail of the previous one.
    std::fprintf(stderr, "\r%s\x1b[K", strLine.c_str());
    std::fflush(stderr);
    m_bLineShown = true;
}

void CCliHost::OpenWithDefaultProgram(const std::string& strPath)
{
    // A nonzero error from the opener is reported with the system's reason.
    if (const int nError = StartDefaultOpener(strPath); nError != 0)
        PrintProblem(FormatMessageArgs<MSG_CLI_OPENER_FAILED>(SystemReason(nError)));
}

// So that the user knows the file's origin, and which --password-encoding
// makes files that open there.
void CCliHost::NotePasswordCodePage(int nCodePage)
{
    if (m_bQuiet)
        return;
    ClearProgressLine();
    const std::string strCodePage = std::to_string(nCodePage);
    // Of several files, the one whose trailer told it.
    if (!m_strJobSource.empty()) {
        PrintProblem(PrintableFileName(m_strJobSource) + ": " +
                     FormatMessage(ClauseFormOf(MSG_PASSWORD_CODE_PAGE), strCodePage));
        return;
    }
    PrintProblem(FormatMessage(MSG_PASSWORD_CODE_PAGE, strCodePage));
}

void CCliHost::ClearProgressLine()
{
    // Nothing is written when no progress line is shown, so plain output gets no escape sequences.
    if (!m_bLineShown)
        return;
    std::fprintf(stderr, "\r\x1b[K");
    std::fflush(stderr);
    m_bLineShown = false;
}
