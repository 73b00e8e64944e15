#pragma once
// A program run on a pseudo-terminal of its own, as from an interactive shell:
// the terminal is its controlling terminal and its stdin, its process group is
// in the foreground, and a small stand-in for the shell is its parent, so that
// Ctrl-Z stops it as it would at a prompt (the kernel does not stop an
// orphaned group). Its stdout and stderr go to files.

#include <gtest/gtest.h>

#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/job_test_support.h"

// The name of a table's row, from its pszName, for the parameterised tests.
template <class Row>
std::string RowName(const testing::TestParamInfo<Row>& row)
{
    return row.param.pszName;
}

struct SessionSetup {
    std::string strProgram;
    std::vector<std::string> args;
    // Variables to set (a value) or to remove (none), over the test's own environment.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    std::string strStdout;            // where stdout goes; empty: a file of the session's own
    std::vector<int> ignoredSignals;  // ignored when the program starts, as nohup or & leave them
    bool bAsNobody = false;           // run as the user nobody (the test must be root)
    std::string strFolder;            // the working folder, entered as that user; empty: the test's
    bool bInBackground = false;       // started with &: the terminal stays with the stand-in
    bool bStderrOnTerminal = false;   // stderr is the terminal too (Stderr() is then empty)
};

class CTerminalSession {
public:
    explicit CTerminalSession(const SessionSetup& setup);
    // Kills the program if it still runs.
    ~CTerminalSession();
    CTerminalSession(const CTerminalSession&) = delete;
    CTerminalSession& operator=(const CTerminalSession&) = delete;

    bool Started() const { return m_nProgram > 0; }
    pid_t Pid() const { return m_nProgram; }

    // Waits until what the program wrote to the terminal since byte nFrom holds strText.
    bool WaitForText(const std::string& strText, size_t nFrom = 0);
    // Everything the terminal showed so far.
    const std::string& TerminalText();
    // Types on the terminal's keyboard.
    void Type(const std::string& strKeys);

    bool EchoIsOn() const { return (LocalModes() & ECHO) != 0; }
    void SetEcho(bool bOn) { SetLocalModes(bOn ? ECHO : 0, bOn ? 0 : ECHO); }
    tcflag_t LocalModes() const;
    void SetLocalModes(tcflag_t nOn, tcflag_t nOff);
    // fg, for a program started in the background.
    void BringToForeground();
    bool WaitUntilStopped();

    // Waits for the program to end; its wait status.
    int WaitForEnd();
    std::string Stdout() const;
    std::string Stderr() const;

private:
    void ReadTerminal(int nTimeoutMs);
    bool ReadReport(void* pData, size_t nSize);

    CTempFolder m_folder;
    int m_nMaster = -1;
    int m_nSlave = -1;    // kept open, so that the terminal's modes outlive the program
    int m_nReport = -1;   // the stand-in's pipe: the program's pid, then its wait status
    int m_nControl = -1;  // the stand-in's orders; closed to let it go
    pid_t m_nStandIn = -1;
    pid_t m_nProgram = -1;
    std::optional<int> m_nStatus;
    std::string m_strTerminal;
    std::string m_strStdout;
};
