/*
 * Starts the command-line program in a forked child whose descriptors, signals, environment and
 * optional identity are set up the way a shell would set them, and collects its output through two
 * pipes. The constructor forks and gives the child the pipes' write ends. ReadAvailable polls the
 * read ends and appends what arrives to m_result. WaitForErrorText repeats ReadAvailable until a
 * text shows up on stderr. Wait drains both pipes and then reaps the child with waitpid. The
 * destructor kills and reaps a child that was never waited for, and RunCli puts construction and
 * Wait into one call.
 */
#include "tests/cli/cli_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace {

struct Identity {
    uid_t nUid;
    gid_t nGid;
};

// The variables that choose the program's language and codeset.
constexpr const char* kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LOCPATH"};

// The groups are dropped first, then the gid, then the uid, because once the uid is nobody the
// process could no longer change its gid; any failure ends the child with 126 before exec.
void Become(const Identity& identity)
{
    if (setgroups(0, nullptr) != 0 || setgid(identity.nGid) != 0 || setuid(identity.nUid) != 0)
        _exit(126);
}

// Only what is safe between fork and exec: no allocation, no lookups.
void StartChild(const CliRun& run, const Identity* pIdentity, char* const* argv, int nOutWrite, int nErrWrite)
{
    // A new session, so the program does not share the test's session or process group.
    setsid();
    // With no descriptor given, stdin is /dev/null, so a program that reads input gets end of file
    // at once instead of the test's own input.
    const int nIn = run.nStdin >= 0 ? run.nStdin : open("/dev/null", O_RDONLY);
    dup2(nIn, STDIN_FILENO);
    // stdout goes to the caller's descriptor when one is given, otherwise into the pipe read as
    // m_nOut; stderr is always captured.
    dup2(run.nStdout >= 0 ? run.nStdout : nOutWrite, STDOUT_FILENO);
    dup2(nErrWrite, STDERR_FILENO);
    // What a shell gives a program it starts: the default action for every signal.
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        signal(nSignal, SIG_DFL);
    // A null password unsets the variable, so a value in the test's own environment cannot reach
    // the program.
    if (run.pszPassword != nullptr)
        setenv("ZELTACRYPT_PASSWORD", run.pszPassword, 1);
    else
        unsetenv("ZELTACRYPT_PASSWORD");
    if (!run.strPath.empty())
        setenv("PATH", run.strPath.c_str(), 1);
    // The locale variables are cleared and LANG set before run.environment is applied, so entries
    // there override them.
    for (const char* pszName : kLocaleVariables)
        unsetenv(pszName);
    setenv("LANG", "C", 1);
    // The child's copy of run outlives the exec that takes these strings over.
    for (const std::string& strEntry : run.environment)
        putenv(const_cast<char*>(strEntry.c_str()));
    // The identity changes after the environment is set and before chdir, so the working folder is
    // entered with nobody's permissions.
    if (pIdentity != nullptr)
        Become(*pIdentity);
    if (!run.strFolder.empty() && chdir(run.strFolder.c_str()) != 0)
        _exit(125);
    // Descriptors the test holds (files, pipe ends) stay out of the program.
    for (int nFile = 3; nFile < 256; ++nFile)
        close(nFile);
    // argv[0] is the program's path; 127 reports a failed exec, and 125 a folder that could not be
    // entered.
    execv(argv[0], argv);
    _exit(127);
}

}  // namespace

// The argument strings are copied because execv takes non-const char pointers, and nobody's ids
// are looked up before fork, since the child must do no lookups.
CCliProcess::CCliProcess(const CliRun& run)
{
    std::string strProgram = run.strProgram.empty() ? ZELTA_CLI_PROGRAM : run.strProgram;
    std::vector<std::string> copies = run.args;
    std::vector<char*> argv{strProgram.data()};
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const Identity nobody{NobodyUid(), NobodyGid()};
    int anOut[2] = {-1, -1};
    int anErr[2] = {-1, -1};
    // When a pipe cannot be made, m_nPid stays -1 and Wait returns the default result, with nExit
    // -1.
    if (pipe(anOut) != 0 || pipe(anErr) != 0)
        return;
    m_nPid = fork();
    if (m_nPid == 0)
        StartChild(run, run.bAsNobody ? &nobody : nullptr, argv.data(), anOut[1], anErr[1]);
    // The parent closes its write ends so that the read ends reach end of file once the child
    // closes its copies; otherwise draining would only end on the 30 s timeout.
    close(anOut[1]);
    close(anErr[1]);
    m_nOut = anOut[0];
    m_nErr = anErr[0];
}

// Runs only for a child that has not been waited for, because Wait sets m_nPid to -1.
CCliProcess::~CCliProcess()
{
    if (m_nPid > 0) {
        kill(m_nPid, SIGKILL);
        Wait();
    }
}

// Scans the key/value pairs of /proc/PID/io for wchar; the result is 0 when the file cannot be
// read, for example after the child has been reaped.
long long CCliProcess::BytesWritten() const
{
    std::ifstream io("/proc/" + std::to_string(m_nPid) + "/io");
    std::string strKey;
    long long nValue = 0;
    while (io >> strKey >> nValue) {
        if (strKey == "wchar:")
            return nValue;
    }
    return 0;
}

bool CCliProcess::ReadAvailable()
{
    // poll skips negative descriptors, so a pipe that was already closed and set to -1 is left
    // out.
    pollfd fds[2] = {{m_nOut, POLLIN, 0}, {m_nErr, POLLIN, 0}};
    std::string* apTargets[2] = {&m_result.strOut, &m_result.strErr};
    // A timeout or an error gives false, which ends both Wait's drain loop and WaitForErrorText.
    if (poll(fds, 2, 30000) <= 0)
        return false;
    for (int k = 0; k < 2; ++k) {
        if (fds[k].fd < 0 || fds[k].revents == 0)
            continue;
        char buffer[65536];
        // A read of 0 (end of file) or an error closes that pipe and marks it -1.
        const ssize_t nRead = read(fds[k].fd, buffer, sizeof buffer);
        if (nRead <= 0) {
            close(fds[k].fd);
            (k == 0 ? m_nOut : m_nErr) = -1;
        } else {
            apTargets[k]->append(buffer, static_cast<size_t>(nRead));
        }
    }
    return true;
}

// Returns false once both pipes are closed or nothing has arrived for 30 s.
bool CCliProcess::WaitForErrorText(const std::string& strText)
{
    while (m_result.strErr.find(strText) == std::string::npos) {
        if ((m_nOut < 0 && m_nErr < 0) || !ReadAvailable())
            return false;
    }
    return true;
}

// Pipes still open after a stall are closed before waitpid, so a child that keeps writing gets a
// broken pipe instead of blocking.
CliResult CCliProcess::Wait()
{
    if (m_nPid <= 0)
        return m_result;
    while ((m_nOut >= 0 || m_nErr >= 0) && ReadAvailable()) {
    }
    for (int nFile : {m_nOut, m_nErr}) {
        if (nFile >= 0)
            close(nFile);
    }
    m_nOut = m_nErr = -1;
    int nStatus = 0;
    waitpid(m_nPid, &nStatus, 0);
    m_nPid = -1;
    // An exit with status 1 gives nExit 1 and nSignal 0, while a kill by SIGKILL gives nExit -1
    // and nSignal 9.
    m_result.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    m_result.nSignal = WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0;
    return m_result;
}

// Runs the program to its end and returns its output and status.
CliResult RunCli(const CliRun& run)
{
    CCliProcess process(run);
    return process.Wait();
}

CliResult RunCli(const std::vector<std::string>& args, const char* pszPassword, const std::string& strPath)
{
    CliRun run;
    run.args = args;
    run.pszPassword = pszPassword;
    run.strPath = strPath;
    return RunCli(run);
}

// The caller must then run as root, since the child switches to nobody.
void RunAsNobodyFromStage(CSecondUserStage& stage, CliRun& run)
{
    run.strProgram = stage.Program(ZELTA_CLI_PROGRAM);
    run.strFolder = stage.Work().Path();
    run.bAsNobody = true;
}

// Falls back to 65534 when the system has no passwd entry for nobody.
uid_t NobodyUid()
{
    const passwd* pUser = getpwnam("nobody");
    return pUser != nullptr ? pUser->pw_uid : 65534;
}

gid_t NobodyGid()
{
    const passwd* pUser = getpwnam("nobody");
    return pUser != nullptr ? pUser->pw_gid : 65534;
}
