#include "cli/cli_host.h"

#include <cstdio>

#include "jobs/default_opener.h"
#include "jobs/file_io.h"
#include "jobs/job_messages.h"
#include "res/messages.h"

void PrintProblem(const std::string& strText)
{
    std::fprintf(stderr, "zeltacrypt-cli: %s\n", strText.c_str());
}

void CCliHost::ShowMessage(int nId, MessageIcon, const std::string& strArgument)
{
    ClearProgressLine();
    if (nId == MSG_JOB_DONE && m_bQuiet)
        return;
    PrintProblem(FormatMessage(nId, strArgument));
}

// The title carries the percentage: it is the progress line. The title the job
// puts back at its end is the empty one it found, which clears the line.
void CCliHost::SetTitle(const std::string& strTitle)
{
    m_strTitle = strTitle;
    if (!m_bShowProgress)
        return;
    if (strTitle.empty()) {
        ClearProgressLine();
        return;
    }
    std::fprintf(stderr, "\r%s\x1b[K", strTitle.c_str());
    std::fflush(stderr);
    m_bLineShown = true;
}

void CCliHost::OpenWithDefaultProgram(const std::string& strPath)
{
    if (const int nError = StartDefaultOpener(strPath); nError != 0)
        PrintProblem("cannot start xdg-open: " + SystemReason(nError));
}

void CCliHost::ClearProgressLine()
{
    if (!m_bLineShown)
        return;
    std::fprintf(stderr, "\r\x1b[K");
    std::fflush(stderr);
    m_bLineShown = false;
}
