#include "cli/cli_host.h"

#include <cstdio>

#include "base/default_opener.h"
#include "files/file_io.h"
#include "res/message_ids.h"
#include "res/messages.h"

void PrintProblem(const std::string& strText)
{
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
    if (error.nMessageId == MSG_SOURCE_MISSING)
        worded.nMessageId = MSG_CLI_SOURCE_MISSING;
    return worded;
}

}  // namespace

std::string ErrorLine(const JobError& error)
{
    const JobError worded = InCommandLineWords(error);
    std::string strLine;
    if (const std::string strFile = ErrorFileToAdd(worded); !strFile.empty())
        strLine = strFile + ": ";
    strLine += ClauseText(worded);
    if (const std::string strReason = ErrorReasonToAdd(worded); !strReason.empty())
        strLine += ": " + strReason;
    return strLine;
}

void CCliHost::NameJob(const std::string& strSource, const std::string& strDest)
{
    m_strJobSource = strSource;
    m_strJobDest = strDest;
    m_nLastErrorId = 0;
}

void CCliHost::ShowMessage(int nId, MessageIcon, const std::string& strArgument)
{
    ClearProgressLine();
    if (nId == MSG_JOB_DONE && m_bQuiet)
        return;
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
    m_nLastErrorId = error.nMessageId;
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

// The progress line says what the window's title says while a job runs.
void CCliHost::SetProgress(int nPercent)
{
    if (!m_bShowProgress)
        return;
    const std::string strTitle = m_progressTitle.For(nPercent);
    const std::string strName = m_strJobSource.empty() ? std::string() : PrintableFileName(m_strJobSource) + ": ";
    std::fprintf(stderr, "\r%s%s\x1b[K", strName.c_str(), strTitle.c_str());
    std::fflush(stderr);
    m_bLineShown = true;
}

void CCliHost::OpenWithDefaultProgram(const std::string& strPath)
{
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
    if (!m_bLineShown)
        return;
    std::fprintf(stderr, "\r\x1b[K");
    std::fflush(stderr);
    m_bLineShown = false;
}
