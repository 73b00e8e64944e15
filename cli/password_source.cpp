#include "cli/password_source.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/printable_name.h"
#include "base/secret_guard.h"
#include "base/secure_wipe.h"
#include "cli/cli_host.h"
#include "cli/quiet_terminal.h"
#include "files/file_io.h"
#include "files/file_layer.h"
#include "res/message_ids.h"
#include "res/messages.h"

namespace {

constexpr char kPasswordVariable[] = "ZELTACRYPT_PASSWORD";
// Longer lines are cut; the job refuses passwords above 255 bytes anyway.
constexpr size_t kMaxLine = 4096;

// The length of the first line, without "\n" or "\r\n".
size_t FirstLineLength(const std::string& strText)
{
    size_t nLength = std::min(strText.find('\n'), strText.size());
    if (nLength > 0 && strText[nLength - 1] == '\r')
        --nLength;
    return nLength;
}

// Reads up to nLength bytes, and no more once a line end has come: a pipe whose
// writer keeps it open after the line (-p <(echo pw; sleep 4)) is not waited
// for, as only the first line counts. Returns the bytes read, or -1 with errno set.
int64_t ReadToFirstLineEnd(int nFile, char* pBuffer, size_t nLength)
{
    size_t nHave = 0;
    while (nHave < nLength) {
        const ssize_t nRead = PosixFileLayer().Read(nFile, pBuffer + nHave, nLength - nHave);
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0)
            return -1;
        if (nRead == 0)
            break;
        const bool bLineEnded = std::memchr(pBuffer + nHave, '\n', static_cast<size_t>(nRead)) != nullptr;
        nHave += static_cast<size_t>(nRead);
        if (bLineEnded)
            break;
    }
    return static_cast<int64_t>(nHave);
}

bool ReadPasswordFile(const std::string& strPath, std::string& strPassword, std::string& strProblem)
{
    const int nFile = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (nFile < 0) {
        strProblem = FormatMessageArgs<MSG_CLI_PASSWORD_FILE_FAILED>(PrintableFileName(strPath), SystemReason(errno));
        return false;
    }
    std::string strText(kMaxLine, '\0');
    LockSecretPages(strText.data(), strText.size() + 1);
    const int64_t nRead = ReadToFirstLineEnd(nFile, strText.data(), strText.size());
    const int nError = errno;
    close(nFile);
    if (nRead >= 0) {
        strText.resize(static_cast<size_t>(nRead));
        strPassword.assign(strText, 0, FirstLineLength(strText));
    }
    SecureWipe(strText);
    if (nRead < 0)
        strProblem = FormatMessageArgs<MSG_CLI_PASSWORD_FILE_FAILED>(PrintableFileName(strPath), SystemReason(nError));
    return nRead >= 0;
}

// The variable leaves the environment here, whichever source is used, so that
// no program started later (the opener of --open and what it starts) inherits
// it. Its text is overwritten too: /proc/PID/environ shows the memory it was
// in for the whole life of the process. An empty value counts as none.
bool TakePasswordVariable(std::string& strPassword)
{
    char* pszValue = getenv(kPasswordVariable);
    if (pszValue == nullptr)
        return false;
    const size_t nLength = std::strlen(pszValue);
    strPassword.assign(pszValue, std::min(nLength, kMaxLine));
    SecureWipe(pszValue, nLength);
    unsetenv(kPasswordVariable);
    return !strPassword.empty();
}

bool PromptPassword(bool bEncrypting, std::string& strPassword, std::string& strProblem)
{
    CQuietTerminal terminal;
    if (!terminal.IsQuiet()) {
        strProblem = LoadMessage(MSG_CLI_NO_PASSWORD_SOURCE);
        return false;
    }
    std::string strRepeat;
    ReserveLockedString(strRepeat, kMaxLine);
    CQuietTerminal::Read read = terminal.ReadLine(LoadMessage(MSG_CLI_PASSWORD_PROMPT), strPassword, kMaxLine);
    if (read == CQuietTerminal::Read::Line && bEncrypting)
        read = terminal.ReadLine(LoadMessage(MSG_CLI_REPEAT_PROMPT), strRepeat, kMaxLine);
    int32_t nProblem = 0;
    if (read == CQuietTerminal::Read::EndOfInput)
        nProblem = MSG_CLI_PASSWORD_CANCELLED;
    else if (read == CQuietTerminal::Read::Failed)
        nProblem = MSG_CLI_TERMINAL_UNREADABLE;
    else if (bEncrypting && strRepeat != strPassword)
        nProblem = MSG_CLI_PASSWORDS_DIFFER;
    SecureWipe(strRepeat);
    if (nProblem == 0)
        return true;
    SecureWipe(strPassword);
    strProblem = LoadMessage(nProblem);
    return false;
}

}  // namespace

bool ObtainPassword(const std::string& strPasswordFile, bool bEncrypting, std::string& strPassword,
                    std::string& strProblem)
{
    ReserveLockedString(strPassword, kMaxLine);
    std::string strFromVariable;
    ReserveLockedString(strFromVariable, kMaxLine);
    const bool bVariable = TakePasswordVariable(strFromVariable);
    bool bObtained = false;
    if (!strPasswordFile.empty()) {
        bObtained = ReadPasswordFile(strPasswordFile, strPassword, strProblem);
    } else if (bVariable) {
        strPassword.assign(strFromVariable);
        bObtained = true;
    } else {
        bObtained = PromptPassword(bEncrypting, strPassword, strProblem);
    }
    SecureWipe(strFromVariable);
    // Only a file or a typed line can give an empty password: a deliberate one, but worth a word.
    if (bObtained && strPassword.empty())
        PrintProblem(LoadMessage(MSG_CLI_EMPTY_PASSWORD));
    return bObtained;
}
