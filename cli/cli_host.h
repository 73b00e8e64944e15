#pragma once
#include <cstdint>
#include <string>

#include "jobs/jobs.h"
#include "res/progress_title.h"

// The command line's side of a job: messages on stderr, progress as one
// rewritten line on stderr when that is a terminal, the opener for --open.
class CCliHost final : public IJobHost {
public:
    CCliHost(bool bShowProgress, bool bQuiet) : m_bShowProgress(bShowProgress), m_bQuiet(bQuiet) {}

    void ShowMessage(int nId, MessageIcon icon, const std::string& strArgument) override;
    void ShowError(const JobError& error) override;
    bool AnnounceWaitForReader(const std::string& strPath) override;
    void NotePasswordCodePage(int nCodePage) override;
    void ProgressStarted() override {}
    void SetProgress(int nPercent) override;
    void ProgressEnded() override { ClearProgressLine(); }
    void OpenWithDefaultProgram(const std::string& strPath) override;

    // One job of several: its lines name it. Its completion says which source went
    // where, its progress line starts with the source, and a message about no
    // file in particular is told of the source.
    void NameJob(const std::string& strSource, const std::string& strDest);
    // The message of the last refusal or failure shown, 0 when there was none.
    int32_t LastErrorId() const { return m_nLastErrorId; }

private:
    void ClearProgressLine();

    bool m_bShowProgress;
    bool m_bQuiet;
    bool m_bLineShown = false;
    CProgressTitle m_progressTitle;
    std::string m_strJobSource;  // empty: the only job of the call
    std::string m_strJobDest;
    int32_t m_nLastErrorId = 0;
};

// TEXT on stderr as a line of the program's own (MSG_CLI_PROBLEM_LINE).
void PrintProblem(const std::string& strText);

// An error as Unix tools give one: "FILE: the message: the system's reason", the
// file escaped for the terminal, the message in its clause form (ClauseFormOf),
// each part left out when there is none or the message holds it already.
std::string ErrorLine(const JobError& error);
