#include "cli/quiet_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

namespace {

// Shared with the signal handlers, which may only make async-signal-safe calls.
int g_nTerminal = -1;
termios g_foundModes{};
termios g_quietModes{};
// Cleared before the found modes go back, so that no handler puts the quiet
// ones back after that.
volatile sig_atomic_t g_bQuietWanted = 0;
volatile sig_atomic_t g_bAskAgain = 0;

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
// The ending ones, the stopping ones, and the one that continues.
constexpr int kHandledSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};
struct sigaction g_foundActions[std::size(kHandledSignals)];

bool IsForeground(int nTerminal)
{
    return tcgetpgrp(nTerminal) == getpgrp();
}

// Another job may own the terminal meanwhile (after bg, or when started with
// &): its modes are not ours to change.
void SetModesIfForeground(const termios& modes)
{
    if (IsForeground(g_nTerminal))
        tcsetattr(g_nTerminal, TCSAFLUSH, &modes);
}

void QuietAgain()
{
    if (g_bQuietWanted != 0) {
        SetModesIfForeground(g_quietModes);
        g_bAskAgain = 1;
    }
}

void OnEndingSignal(int nSignal)
{
    SetModesIfForeground(g_foundModes);
    signal(nSignal, SIG_DFL);
    // Blocked while this handler runs: delivered, with its usual end, on return.
    raise(nSignal);
}

void Install(int nSignal, void (*pHandler)(int));

void OnStoppingSignal(int nSignal)
{
    const int nErrno = errno;
    SetModesIfForeground(g_foundModes);
    signal(nSignal, SIG_DFL);
    raise(nSignal);
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, nSignal);
    pthread_sigmask(SIG_UNBLOCK, &stopping, nullptr);  // stops here until continued
    Install(nSignal, &OnStoppingSignal);
    // Also when nothing stopped: the kernel drops a stop for an orphaned group.
    QuietAgain();
    errno = nErrno;
}

// Also after a stop this program could not see (SIGSTOP), and after a shell
// put its own modes back on the way to fg.
void OnContinue(int)
{
    const int nErrno = errno;
    QuietAgain();
    errno = nErrno;
}

bool IsEnding(int nSignal)
{
    return std::find(std::begin(kEndingSignals), std::end(kEndingSignals), nSignal) != std::end(kEndingSignals);
}

// No SA_RESTART: a call interrupted by a stop returns, and its caller looks
// again. The handlers never run inside one another, but for the continue
// handler inside a stopped one: held back until the stop handler returned, it
// would run later, at the next wait for a key, and flush what was typed at the
// prompt shown again meanwhile.
void Install(int nSignal, void (*pHandler)(int))
{
    struct sigaction action {};
    action.sa_handler = pHandler;
    sigemptyset(&action.sa_mask);
    for (const int nOther : kHandledSignals)
        sigaddset(&action.sa_mask, nOther);
    if (pHandler == &OnStoppingSignal)
        sigdelset(&action.sa_mask, SIGCONT);
    sigaction(nSignal, &action, nullptr);
}

void InstallHandlers()
{
    for (size_t k = 0; k < std::size(kHandledSignals); ++k) {
        const int nSignal = kHandledSignals[k];
        sigaction(nSignal, nullptr, &g_foundActions[k]);
        if (nSignal == SIGCONT)
            Install(nSignal, &OnContinue);
        else if (g_foundActions[k].sa_handler != SIG_IGN)
            Install(nSignal, IsEnding(nSignal) ? &OnEndingSignal : &OnStoppingSignal);
    }
}

void RestoreHandlers()
{
    for (size_t k = 0; k < std::size(kHandledSignals); ++k)
        sigaction(kHandledSignals[k], &g_foundActions[k], nullptr);
}

// From the background the kernel stops the program before its modes change,
// unless SIGTTOU is ignored or blocked: then they would change under the job
// in the foreground.
bool MayChangeModes(int nTerminal)
{
    if (IsForeground(nTerminal))
        return true;
    sigset_t blocked;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    struct sigaction action {};
    sigaction(SIGTTOU, nullptr, &action);
    return action.sa_handler != SIG_IGN && sigismember(&blocked, SIGTTOU) == 0;
}

// Started in the background (&), the program waits to be brought to the
// foreground before it takes the terminal's modes: until then they are those
// of the shell's line editor, not the ones to give back. Waiting for the
// output to drain is a request the kernel stops a background program for
// (SIGTTOU), and it changes nothing once it is let through. Where SIGTTOU is
// ignored, nothing stops the program, and the terminal is not its own.
bool WaitForForeground(int nTerminal)
{
    while (tcdrain(nTerminal) != 0) {
        if (errno != EINTR)
            return false;
    }
    return IsForeground(nTerminal);
}

// A stop from the background interrupts the call; once continued it is made again.
bool SetModes(int nTerminal, const termios& modes)
{
    if (!MayChangeModes(nTerminal))
        return false;
    while (tcsetattr(nTerminal, TCSAFLUSH, &modes) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Holds the handled signals back for its lifetime and lets them in only while
// waiting for a key or reading one. A stop can then never fall between the
// loop's look for it and the wait, where the prompt would not be shown again.
class CHeldSignals {
public:
    CHeldSignals()
    {
        sigemptyset(&m_held);
        for (const int nSignal : kHandledSignals)
            sigaddset(&m_held, nSignal);
        pthread_sigmask(SIG_BLOCK, &m_held, &m_letIn);
    }
    ~CHeldSignals() { pthread_sigmask(SIG_SETMASK, &m_letIn, nullptr); }
    CHeldSignals(const CHeldSignals&) = delete;
    CHeldSignals& operator=(const CHeldSignals&) = delete;

    // Waits until the terminal has a whole line or the end of input, then reads
    // one byte of it. From the background the read comes at once, and stops the
    // program (SIGTTIN) until it is brought back, as any read there does.
    ssize_t WaitAndRead(int nTerminal, char& c)
    {
        pollfd readable{nTerminal, POLLIN, 0};
        if (IsForeground(nTerminal) && ppoll(&readable, 1, nullptr, &m_letIn) < 0)
            return -1;
        pthread_sigmask(SIG_SETMASK, &m_letIn, nullptr);
        const ssize_t nRead = read(nTerminal, &c, 1);
        const int nError = errno;
        pthread_sigmask(SIG_BLOCK, &m_held, nullptr);
        errno = nError;
        return nRead;
    }

private:
    sigset_t m_held;
    sigset_t m_letIn;
};

}  // namespace

CQuietTerminal::CQuietTerminal()
{
    // Non-blocking: the wait for a key is a ppoll, which lets the signals in
    // only while it waits.
    m_nTerminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_nTerminal < 0 || !WaitForForeground(m_nTerminal) || tcgetattr(m_nTerminal, &g_foundModes) != 0)
        return;
    g_quietModes = g_foundModes;
    g_quietModes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The line end is still shown, so that what follows starts on a line of its own.
    g_quietModes.c_lflag |= ECHONL;
    g_nTerminal = m_nTerminal;
    g_bQuietWanted = 1;
    InstallHandlers();
    m_bQuiet = SetModes(m_nTerminal, g_quietModes);
}

CQuietTerminal::~CQuietTerminal()
{
    if (g_nTerminal >= 0) {
        g_bQuietWanted = 0;
        if (m_bQuiet)
            SetModes(m_nTerminal, g_foundModes);
        RestoreHandlers();
        g_nTerminal = -1;
    }
    if (m_nTerminal >= 0)
        close(m_nTerminal);
}

bool CQuietTerminal::Show(const std::string& strPrompt)
{
    const size_t nLength = strPrompt.size();
    size_t nDone = 0;
    while (nDone < nLength) {
        const ssize_t nWritten = write(m_nTerminal, strPrompt.data() + nDone, nLength - nDone);
        if (nWritten > 0) {
            nDone += static_cast<size_t>(nWritten);
        } else if (errno == EAGAIN) {
            pollfd writable{m_nTerminal, POLLOUT, 0};
            poll(&writable, 1, -1);
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

CQuietTerminal::Read CQuietTerminal::ReadLine(const std::string& strPrompt, std::string& strLine, size_t nMaxLength)
{
    strLine.clear();
    if (!m_bQuiet)
        return Read::Failed;
    CHeldSignals held;
    g_bAskAgain = 1;  // the first time
    for (;;) {
        // After a stop what was typed before it is gone: ask again, once the
        // program has the terminal (not in the middle of the shell's line).
        if (g_bAskAgain != 0 && IsForeground(m_nTerminal)) {
            g_bAskAgain = 0;
            strLine.clear();
            if (!Show(strPrompt))
                return Read::Failed;
        }
        char c = 0;
        const ssize_t nRead = held.WaitAndRead(m_nTerminal, c);
        if (nRead == 1 && c == '\n')
            return Read::Line;
        if (nRead == 1 && strLine.size() < nMaxLength)
            strLine.push_back(c);
        c = 0;
        if (nRead == 0)
            return Read::EndOfInput;
        if (nRead < 0 && errno != EINTR && errno != EAGAIN)
            return Read::Failed;
    }
}
