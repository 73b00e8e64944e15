#pragma once
#include <cstdint>
#include <string>

#include "cli/progress_line.h"
#include "jobs/jobs.h"

// The command line's side of a job or a batch: messages on stderr, progress as
// one rewritten line on stderr when that is a terminal (CProgressLine), the
// opener for --open.
class CCliHost final : public IBatchHost {
public:
    CCliHost(bool bShowProgress, bool bQuiet);

    void ShowMessage(int nId, MessageIcon icon, const std::string& strArgument) override;
    void ShowError(const JobError& error) override;
    bool AnnounceWaitForReader(const std::string& strPath) override;
    void NotePasswordCodePage(int nCodePage) override;
    void ProgressStarted() override {}
    // The line shows bytes (SetProgressBytes), of which the percentage is made.
    void SetProgress(int) override {}
    void SetProgressBytes(int64_t nDone, int64_t nTotal) override;
    void ProgressEnded() override { ClearProgressLine(); }
    void OpenWithDefaultProgram(const std::string& strPath) override;

    // One job of several: its lines name it. Its completion says which source went
    // where, its progress line starts with the source, and a message about no
    // file in particular is told of the source.
    void FileStarted(const std::string& strSource, const std::string& strDest) override;
    // Which source went where once it is done, and why one was skipped (not when
    // quiet); a failure was told as it happened.
    void FileEnded(const BatchFileResult& result) override;
    // The count of what was done, skipped and failed, unless quiet and none failed.
    void BatchEnded(const BatchSummary& summary) override;
    // The line of a batch: its file's number and its bytes over all files.
    void BatchProgressChanged(const BatchProgress& progress) override;

private:
    void ShowProgressLine(const std::string& strLine);
    void ClearProgressLine();

    bool m_bShowProgress;
    bool m_bQuiet;
    bool m_bLineShown = false;
    CProgressLine m_progressLine;
    std::string m_strJobSource;  // empty: the only job of the call
    std::string m_strJobDest;
};

// TEXT on stderr as a line of the program's own (MSG_CLI_PROBLEM_LINE).
void PrintProblem(const std::string& strText);

// An error as Unix tools give one: "FILE: the message: the system's reason", the
// file escaped for the terminal, the message in its clause form (ClauseFormOf),
// each part left out when there is none or the message holds it already.
std::string ErrorLine(const JobError& error);
