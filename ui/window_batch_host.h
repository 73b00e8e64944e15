#pragma once
#include <QStringList>

#include <cstdint>
#include <string>

#include "jobs/jobs.h"

class CWindowJobHost;

// A batch of the window, on its worker's thread: the window hears of it through
// the signals of the CWindowJobHost it is given. One progress over the bytes of
// all the files, not one a file; no box a file: what was not done is gathered,
// a line a file, and shown in one box at the end with the counts. Before the
// first file (the folder refused) a refusal comes in a box of its own, as a
// single job's does.
class CWindowBatchHost final : public IBatchHost {
public:
    // With bOpenFolder, strFolder is opened in the user's file manager once
    // something was done (the window's "open when done").
    CWindowBatchHost(CWindowJobHost& host, std::string strFolder, bool bOpenFolder);

    void ShowMessage(int nId, MessageIcon icon, const std::string& strArgument) override;
    void ShowError(const JobError& error) override;
    // A file's own progress: the batch tells its own instead.
    void ProgressStarted() override {}
    void SetProgress(int nPercent) override { static_cast<void>(nPercent); }
    void ProgressEnded() override {}
    // Not a program a file: at most the folder, once, at the end.
    void OpenWithDefaultProgram(const std::string& strPath) override { static_cast<void>(strPath); }
    const CStopRequest* StopRequest() const override;

    void FileStarted(const std::string& strSource, const std::string& strDest) override;
    void FileEnded(const BatchFileResult& result) override;
    void BatchEnded(const BatchSummary& summary) override;
    void BatchProgressChanged(const BatchProgress& progress) override;

private:
    CWindowJobHost& m_host;
    std::string m_strFolder;
    bool m_bOpenFolder;
    bool m_bStarted = false;  // the first file has started: the window shows the batch's progress
    int m_nPercent = -1;
    QStringList m_notDone;  // a line a file that was skipped or failed
};

// What the result box says about a file that was not done: its name (or the
// name the error is about), what went wrong and the system's reason, on one line.
std::string NotDoneLine(const BatchFileResult& result);

// The batch's percentage done over all its bytes, 0 to 100.
int BatchPercent(const BatchProgress& progress);
