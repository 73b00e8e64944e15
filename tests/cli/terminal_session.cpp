#include "tests/cli/terminal_session.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace {

// Bounds every wait here: the report pipe, terminal text and the stopped state.
constexpr int kTimeoutMs = 20000;

// The locale's variables: the program speaks English (LANG=C) unless a test sets them.
bool IsLocaleVariable(const std::string& strEntry)
{
    // "LC_" is a prefix, so every LC_ variable, LC_ALL included, is dropped and cannot override
    // LANG=C.
    for (const char* pszName : {"LANG=", "LANGUAGE=", "LC_", "LOCPATH="}) {
        if (strEntry.rfind(pszName, 0) == 0)
            return true;
    }
    return false;
}

// LANG=C comes first unless the setup names LANG, then the test's own variables without locale
// ones or any the setup names, then the setup's variables that have a value; a name mapped to
// nullopt is thereby removed, as ZELTACRYPT_PASSWORD is in the secret guard test.
std::vector<std::string> EnvironmentFor(const SessionSetup& setup)
{
    std::vector<std::string> entries;
    bool bLangSet = false;
    for (const auto& entry : setup.environment)
        bLangSet = bLangSet || entry.first == "LANG";
    if (!bLangSet)
        entries.push_back("LANG=C");
    for (char** ppEntry = environ; *ppEntry != nullptr; ++ppEntry) {
        const std::string strEntry = *ppEntry;
        bool bReplaced = IsLocaleVariable(strEntry);
        for (const auto& [strName, value] : setup.environment)
            bReplaced = bReplaced || strEntry.rfind(strName + "=", 0) == 0;
        if (!bReplaced)
            entries.push_back(strEntry);
    }
    for (const auto& [strName, value] : setup.environment) {
        if (value)
            entries.push_back(strName + "=" + *value);
    }
    return entries;
}

// The pointers point into the strings' buffers, so the strings must outlive the result and not
// change; the trailing null ends the array as execve requires.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& str : strings)
        pointers.push_back(str.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A file that cannot be opened gives an empty string.
std::string FileText(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Loops over partial writes and stops silently at the first failed or zero-length write.
void WriteAll(int nFile, const void* pData, size_t nSize)
{
    const auto* p = static_cast<const char*>(pData);
    while (nSize > 0) {
        const ssize_t nWritten = write(nFile, p, nSize);
        if (nWritten <= 0)
            return;
        p += nWritten;
        nSize -= static_cast<size_t>(nWritten);
    }
}

struct Identity {
    uid_t nUser = 0;
    gid_t nGroup = 0;
};

// Only async-signal-safe calls from here on: the test may have threads.
[[noreturn]] void RunProgram(const SessionSetup& setup, const Identity* pIdentity, int nSlave, int nOut, int nErr,
                             int nGo, char* const* argv, char* const* envp)
{
    setpgid(0, 0);
    char c = 0;
    if (read(nGo, &c, 1) != 1)
        _exit(125);
    dup2(nSlave, STDIN_FILENO);
    dup2(nOut, STDOUT_FILENO);
    dup2(nErr, STDERR_FILENO);
    // As an interactive shell starts a job, whatever the test itself was
    // started with (a script's & ignores SIGINT and SIGQUIT).
    for (int nSignal = 1; nSignal < NSIG; ++nSignal) {
        if (nSignal != SIGKILL && nSignal != SIGSTOP)
            signal(nSignal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Applied after the reset to defaults, so only these end up ignored.
    for (const int nSignal : setup.ignoredSignals)
        signal(nSignal, SIG_IGN);
    // Supplementary groups and the group go before the user, since after setuid the process may no
    // longer change them; exit codes tell failures apart: 125 setup, 126 identity, 127 execve.
    if (pIdentity != nullptr &&
        (setgroups(0, nullptr) != 0 || setgid(pIdentity->nGroup) != 0 || setuid(pIdentity->nUser) != 0))
        _exit(126);
    if (!setup.strFolder.empty() && chdir(setup.strFolder.c_str()) != 0)
        _exit(125);
    execve(argv[0], argv, envp);
    _exit(127);
}

// The stand-in for the shell: leads the session, gives the program's group the
// terminal (unless it starts in the background), and reports how the program
// ended. The test talks to it through nControl: 'f' brings the program to the
// foreground as fg does; end of input lets it go. It stays until then: when a
// session leader ends, its foreground group is hung up, and what the program
// started there (the opener) with it.
[[noreturn]] void RunStandIn(const SessionSetup& setup, const Identity* pIdentity, int nSlave, int nOut, int nErr,
                             int nReport, int nControl, char* const* argv, char* const* envp)
{
    // setsid leaves it with no controlling terminal, which TIOCSCTTY needs to attach the slave.
    setsid();
    if (ioctl(nSlave, TIOCSCTTY, 0) != 0)
        _exit(125);
    int anGo[2];
    if (pipe(anGo) != 0)
        _exit(125);
    const pid_t nProgram = fork();
    if (nProgram == 0) {
        close(anGo[1]);
        RunProgram(setup, pIdentity, nSlave, nOut, nErr, anGo[0], argv, envp);
    }
    setpgid(nProgram, nProgram);
    if (!setup.bInBackground)
        tcsetpgrp(nSlave, nProgram);
    WriteAll(anGo[1], "g", 1);
    // The pid is written first and the wait status later, each once, matching the constructor's
    // and WaitForEnd's reads.
    WriteAll(nReport, &nProgram, sizeof nProgram);
    bool bEnded = false;
    // Runs until the program has ended and the test has closed the control pipe; end of input on
    // nControl means release, and 'f' hands the group the terminal and continues it.
    for (bool bReleased = false; !bEnded || !bReleased;) {
        pollfd control{nControl, POLLIN, 0};
        if (!bReleased && poll(&control, 1, 10) == 1) {
            char c = 0;
            if (read(nControl, &c, 1) != 1) {
                bReleased = true;
            } else if (c == 'f') {
                tcsetpgrp(nSlave, nProgram);
                kill(-nProgram, SIGCONT);
            }
        }
        int nStatus = -1;
        // Without WUNTRACED a stop is not reported, only the end.
        if (!bEnded && waitpid(nProgram, &nStatus, WNOHANG) == nProgram) {
            bEnded = true;
            WriteAll(nReport, &nStatus, sizeof nStatus);
        }
        if (bReleased && !bEnded)
            usleep(10000);
    }
    _exit(0);
}

}  // namespace

CTerminalSession::CTerminalSession(const SessionSetup& setup)
{
    if (openpty(&m_nMaster, &m_nSlave, nullptr, nullptr, nullptr) != 0)
        return;
    fcntl(m_nMaster, F_SETFD, FD_CLOEXEC);
    fcntl(m_nSlave, F_SETFD, FD_CLOEXEC);
    // Non-blocking, so ReadTerminal's read loop ends with EAGAIN once the master is drained.
    fcntl(m_nMaster, F_SETFL, O_NONBLOCK);
    // A shell's line editor keeps the terminal raw and without echo while a
    // job starts in the background.
    if (setup.bInBackground)
        SetLocalModes(0, ICANON | ECHO);

    std::optional<Identity> identity;
    if (setup.bAsNobody) {
        const passwd* pUser = getpwnam("nobody");
        if (pUser == nullptr)
            return;
        identity = Identity{pUser->pw_uid, pUser->pw_gid};
    }
    // m_strStdout is set only for the default file, so Stdout() is empty when the caller chose the
    // path.
    const std::string strOut = setup.strStdout.empty() ? m_folder / "stdout" : setup.strStdout;
    if (setup.strStdout.empty())
        m_strStdout = strOut;
    const int nOut = open(strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A duplicate of the slave puts error text into m_strTerminal.
    const int nErr = setup.bStderrOnTerminal
                         ? fcntl(m_nSlave, F_DUPFD_CLOEXEC, 0)
                         : open((m_folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int anReport[2];
    int anControl[2];
    if (nOut < 0 || nErr < 0 || pipe2(anReport, O_CLOEXEC) != 0 || pipe2(anControl, O_CLOEXEC) != 0)
        return;

    std::vector<std::string> arguments{setup.strProgram};
    arguments.insert(arguments.end(), setup.args.begin(), setup.args.end());
    std::vector<std::string> variables = EnvironmentFor(setup);
    const std::vector<char*> argv = Pointers(arguments);
    const std::vector<char*> envp = Pointers(variables);

    m_nStandIn = fork();
    if (m_nStandIn == 0) {
        close(anReport[0]);
        close(anControl[1]);
        RunStandIn(setup, identity ? &*identity : nullptr, m_nSlave, nOut, nErr, anReport[1], anControl[0], argv.data(),
                   envp.data());
    }
    close(anReport[1]);
    close(anControl[0]);
    m_nControl = anControl[1];
    close(nOut);
    close(nErr);
    m_nReport = anReport[0];
    pid_t nProgram = -1;
    // If the pid does not arrive within kTimeoutMs, m_nProgram keeps its initial value.
    if (m_nStandIn > 0 && ReadReport(&nProgram, sizeof nProgram))
        m_nProgram = nProgram;
}

CTerminalSession::~CTerminalSession()
{
    if (m_nProgram > 0 && !m_nStatus)
        kill(m_nProgram, SIGKILL);
    if (m_nControl >= 0)
        close(m_nControl);
    if (m_nStandIn > 0)
        waitpid(m_nStandIn, nullptr, 0);
    for (const int nFile : {m_nMaster, m_nSlave, m_nReport}) {
        if (nFile >= 0)
            close(nFile);
    }
}

bool CTerminalSession::ReadReport(void* pData, size_t nSize)
{
    pollfd wait{m_nReport, POLLIN, 0};
    if (poll(&wait, 1, kTimeoutMs) != 1)
        return false;
    // A short read counts as failure.
    return read(m_nReport, pData, nSize) == static_cast<ssize_t>(nSize);
}

void CTerminalSession::ReadTerminal(int nTimeoutMs)
{
    pollfd wait{m_nMaster, POLLIN, 0};
    if (poll(&wait, 1, nTimeoutMs) != 1)
        return;
    char buffer[4096];
    ssize_t nRead = 0;
    // One poll, then reads until the master has nothing more.
    while ((nRead = read(m_nMaster, buffer, sizeof buffer)) > 0)
        m_strTerminal.append(buffer, static_cast<size_t>(nRead));
}

bool CTerminalSession::WaitForText(const std::string& strText, size_t nFrom)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    // nFrom lets a test skip text it has already matched.
    while (m_strTerminal.find(strText, nFrom) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        ReadTerminal(50);
    }
    return true;
}

const std::string& CTerminalSession::TerminalText()
{
    ReadTerminal(0);
    return m_strTerminal;
}

void CTerminalSession::Type(const std::string& strKeys)
{
    WriteAll(m_nMaster, strKeys.data(), strKeys.size());
}

tcflag_t CTerminalSession::LocalModes() const
{
    termios modes{};
    // Gives 0 when the modes cannot be read.
    return tcgetattr(m_nSlave, &modes) == 0 ? modes.c_lflag : 0;
}

void CTerminalSession::SetLocalModes(tcflag_t nOn, tcflag_t nOff)
{
    termios modes{};
    tcgetattr(m_nSlave, &modes);
    // For example, nOn 0 and nOff ICANON|ECHO clears just those two bits.
    modes.c_lflag = (modes.c_lflag | nOn) & ~nOff;
    tcsetattr(m_nSlave, TCSANOW, &modes);
}

void CTerminalSession::BringToForeground()
{
    // What an interactive shell does on fg: its line editor's modes go, the
    // terminal goes to the job, the job continues.
    SetLocalModes(ICANON | ECHO, 0);
    WriteAll(m_nControl, "f", 1);
}

// The state letter of /proc/PID/stat, after the command name in parentheses.
bool CTerminalSession::WaitUntilStopped()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // The command name may hold spaces or ')', so the last ')' is used; the state letter sits
        // two places after it, as in ") T 1234", and an unreadable file just retries.
        const std::string strStat = FileText("/proc/" + std::to_string(m_nProgram) + "/stat");
        const size_t nEnd = strStat.rfind(')');
        if (nEnd != std::string::npos && nEnd + 2 < strStat.size() && strStat[nEnd + 2] == 'T')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int CTerminalSession::WaitForEnd()
{
    // The status is cached, so later calls return it without reading; -1 if none came within
    // kTimeoutMs.
    if (!m_nStatus) {
        int nStatus = -1;
        if (m_nReport >= 0 && ReadReport(&nStatus, sizeof nStatus))
            m_nStatus = nStatus;
    }
    return m_nStatus.value_or(-1);
}

std::string CTerminalSession::Stdout() const
{
    return m_strStdout.empty() ? std::string() : FileText(m_strStdout);
}

std::string CTerminalSession::Stderr() const
{
    return FileText(m_folder / "stderr");
}
