#include "cli/password_source.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "jobs/file_io.h"
#include "jobs/secure_wipe.h"

namespace {

constexpr char kPasswordVariable[] = "ZELTACRYPT_PASSWORD";
// Longer lines are cut; the job refuses passwords above 255 bytes anyway.
constexpr size_t kMaxLine = 4096;

// The first line, without "\n" or "\r\n".
std::string FirstLine(const std::string& strText)
{
    std::string strLine = strText.substr(0, strText.find('\n'));
    if (!strLine.empty() && strLine.back() == '\r')
        strLine.pop_back();
    return strLine;
}

bool ReadPasswordFile(const std::string& strPath, std::string& strPassword, std::string& strProblem)
{
    const int nFile = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (nFile < 0) {
        strProblem = "cannot read the password file " + strPath + ": " + SystemReason(errno);
        return false;
    }
    std::string strText(kMaxLine, '\0');
    const int64_t nRead = ReadFully(ActiveFileLayer(), nFile, strText.data(), strText.size());
    const int nError = errno;
    close(nFile);
    if (nRead < 0) {
        SecureWipe(strText);
        strProblem = "cannot read the password file " + strPath + ": " + SystemReason(nError);
        return false;
    }
    strText.resize(static_cast<size_t>(nRead));
    strPassword = FirstLine(strText);
    SecureWipe(strText);
    return true;
}

// The terminal's settings while echo is off, so that an interrupt can put them back.
int g_nTerminal = -1;
termios g_savedTerminal{};

void RestoreTerminalAndDie(int nSignal)
{
    tcsetattr(g_nTerminal, TCSAFLUSH, &g_savedTerminal);
    signal(nSignal, SIG_DFL);
    raise(nSignal);
}

bool ReadLineWithoutEcho(int nTerminal, const char* pszPrompt, std::string& strLine)
{
    if (write(nTerminal, pszPrompt, std::strlen(pszPrompt)) < 0)
        return false;
    termios quiet = g_savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    if (tcsetattr(nTerminal, TCSAFLUSH, &quiet) != 0)
        return false;
    strLine.clear();
    char c = 0;
    ssize_t nRead = 0;
    while ((nRead = read(nTerminal, &c, 1)) == 1 && c != '\n' && strLine.size() < kMaxLine)
        strLine.push_back(c);
    c = 0;
    tcsetattr(nTerminal, TCSAFLUSH, &g_savedTerminal);
    if (!strLine.empty() && strLine.back() == '\r')
        strLine.pop_back();
    return nRead >= 0;
}

bool PromptPassword(bool bEncrypting, std::string& strPassword, std::string& strProblem)
{
    const int nTerminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (nTerminal < 0 || tcgetattr(nTerminal, &g_savedTerminal) != 0) {
        if (nTerminal >= 0)
            close(nTerminal);
        strProblem = "no password: use --password-file or ZELTACRYPT_PASSWORD, or run on a terminal";
        return false;
    }
    g_nTerminal = nTerminal;
    struct sigaction restore {};
    restore.sa_handler = &RestoreTerminalAndDie;
    struct sigaction oldInterrupt {}, oldTerminate {}, oldQuit {};
    sigaction(SIGINT, &restore, &oldInterrupt);
    sigaction(SIGTERM, &restore, &oldTerminate);
    sigaction(SIGQUIT, &restore, &oldQuit);

    std::string strRepeat;
    const char* pszProblem = nullptr;
    if (!ReadLineWithoutEcho(nTerminal, "Password: ", strPassword) ||
        (bEncrypting && !ReadLineWithoutEcho(nTerminal, "Repeat password: ", strRepeat)))
        pszProblem = "cannot read the password from the terminal";
    else if (bEncrypting && strRepeat != strPassword)
        pszProblem = "the two passwords do not match";
    SecureWipe(strRepeat);
    if (pszProblem != nullptr) {
        SecureWipe(strPassword);
        strProblem = pszProblem;
    }

    sigaction(SIGINT, &oldInterrupt, nullptr);
    sigaction(SIGTERM, &oldTerminate, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    g_nTerminal = -1;
    close(nTerminal);
    return pszProblem == nullptr;
}

} // namespace

bool ObtainPassword(const std::string& strPasswordFile, bool bEncrypting, std::string& strPassword,
                    std::string& strProblem)
{
    if (!strPasswordFile.empty())
        return ReadPasswordFile(strPasswordFile, strPassword, strProblem);
    if (const char* pszPassword = getenv(kPasswordVariable); pszPassword != nullptr) {
        strPassword = pszPassword;
        return true;
    }
    return PromptPassword(bEncrypting, strPassword, strProblem);
}
