#pragma once
// Runs the command-line program as a user would: its arguments, the password in
// the environment, standard input and output as a shell would set them up, and
// optionally as the unprivileged user "nobody" (from a stage that user can reach).

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/second_user_stage.h"

struct CliResult {
    int nExit = -1;      // the exit status; -1 when the program did not exit
    int nSignal = 0;     // the signal that ended it, 0 when it exited
    std::string strOut;  // standard output, when the runner captured it
    std::string strErr;
};

struct CliRun {
    std::vector<std::string> args;
    const char* pszPassword = nullptr;  // ZELTACRYPT_PASSWORD; unset when null
    std::string strPath;                // PATH, when not empty
    int nStdin = -1;                    // standard input; -1: /dev/null
    int nStdout = -1;                   // standard output; -1: captured into strOut
    bool bAsNobody = false;             // run as the user nobody (the caller must be root)
    std::string strFolder;              // the working folder, entered as that user; empty: the test's
    std::string strProgram;             // the program; empty: the build's zeltacrypt-cli
    // "NAME=VALUE" set for the run. The locale's variables (LANG, LC_*, LANGUAGE,
    // LOCPATH) are cleared first and LANG is C, so that the program speaks English
    // whatever the test's own locale, unless these set them.
    std::vector<std::string> environment;
};

// Runs as nobody the stage's copy of the command line, in the stage's work folder.
void RunAsNobodyFromStage(CSecondUserStage& stage, CliRun& run);

// A started program; Wait() collects its output and how it ended.
class CCliProcess {
public:
    explicit CCliProcess(const CliRun& run);
    ~CCliProcess();
    CCliProcess(const CCliProcess&) = delete;
    CCliProcess& operator=(const CCliProcess&) = delete;

    pid_t Pid() const { return m_nPid; }
    // Bytes the program has written so far, all descriptors together (/proc/PID/io).
    long long BytesWritten() const;
    // Waits until stderr has shown strText (true), or the program has closed it (false).
    bool WaitForErrorText(const std::string& strText);
    CliResult Wait();

private:
    // Reads what has arrived, waiting up to 30 s for something; false on timeout.
    bool ReadAvailable();

    pid_t m_nPid = -1;
    int m_nOut = -1;
    int m_nErr = -1;
    CliResult m_result;
};

CliResult RunCli(const CliRun& run);
CliResult RunCli(const std::vector<std::string>& args, const char* pszPassword = nullptr,
                 const std::string& strPath = {});

// The uid and gid of "nobody", for tests that need a second user.
uid_t NobodyUid();
gid_t NobodyGid();
