// Both programs keep the password out of core files and out of reach of other
// processes of their user from the moment they start, and lock the pages that
// will hold it where the system allows. Seen from outside, in /proc: a process
// that is not dumpable has its /proc files owned by root, so the program runs
// as nobody when the test is root, from a copy that nobody can reach.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "tests/cli/terminal_session.h"
#include "tests/support/second_user_stage.h"

namespace {

std::string ProcPath(pid_t nPid, const char* pszName)
{
    return "/proc/" + std::to_string(nPid) + "/" + pszName;
}

bool RunsProgram(pid_t nPid, const std::string& strProgram)
{
    char szTarget[PATH_MAX] = {};
    const ssize_t nLength = readlink(ProcPath(nPid, "exe").c_str(), szTarget, sizeof szTarget - 1);
    return nLength > 0 && strProgram == szTarget;
}

bool OwnedByRoot(pid_t nPid)
{
    struct stat status {};
    return stat(ProcPath(nPid, "status").c_str(), &status) == 0 && status.st_uid == 0;
}

// The first word after strLabel on its line of a /proc file.
std::string ProcValue(pid_t nPid, const char* pszFile, const std::string& strLabel)
{
    std::ifstream file(ProcPath(nPid, pszFile));
    for (std::string strLine; std::getline(file, strLine);) {
        if (strLine.rfind(strLabel, 0) == 0) {
            std::istringstream rest(strLine.substr(strLabel.size()));
            std::string strValue;
            rest >> strValue;
            return strValue;
        }
    }
    return {};
}

bool Eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct ProgramCase {
    const char* pszName;
    const char* pszProgram;
    std::vector<std::string> args;  // what keeps it waiting: the prompt, the window
};

class SecretGuard : public testing::TestWithParam<ProgramCase> {};

TEST_P(SecretGuard, NotDumpableNoCoreAndPasswordPagesLocked)
{
    const ProgramCase& row = GetParam();
    SessionSetup setup;
    setup.strProgram = row.pszProgram;
    setup.args = row.args;
    setup.environment = {{"ZELTACRYPT_PASSWORD", std::nullopt}, {"QT_QPA_PLATFORM", "offscreen"}};
    // As root every /proc file would be root's anyway.
    CSecondUserStage stage;
    if (geteuid() == 0) {
        setup.strProgram = stage.Program(row.pszProgram);
        setup.strFolder = stage.Work().Path();
        setup.bAsNobody = true;
    }
    CTerminalSession session(setup);
    ASSERT_TRUE(session.Started());
    const pid_t nPid = session.Pid();
    ASSERT_TRUE(Eventually([&] { return RunsProgram(nPid, setup.strProgram); })) << "the program did not start";

    EXPECT_TRUE(Eventually([&] { return OwnedByRoot(nPid); })) << "still dumpable";
    EXPECT_EQ(ProcValue(nPid, "limits", "Max core file size"), "0");

#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer turns mlock into nothing: the locked pages are looked at in the plain build";
#endif
    rlimit lockable{};
    getrlimit(RLIMIT_MEMLOCK, &lockable);
    if (lockable.rlim_cur != RLIM_INFINITY && lockable.rlim_cur < 64 * 1024)
        GTEST_SKIP() << "RLIMIT_MEMLOCK is " << lockable.rlim_cur << " bytes: the pages may not be locked here";
    EXPECT_TRUE(Eventually([&] { return std::atol(ProcValue(nPid, "status", "VmLck:").c_str()) > 0; }))
        << "no page locked";
}

const ProgramCase kPrograms[] = {
    {"CommandLineAtItsPrompt", ZELTA_CLI_PROGRAM, {"encrypt", "source", "destination"}},
#ifdef ZELTA_WINDOW_PROGRAM
    {"Window", ZELTA_WINDOW_PROGRAM, {}},
#endif
};

INSTANTIATE_TEST_SUITE_P(Programs, SecretGuard, testing::ValuesIn(kPrograms), RowName<ProgramCase>);

}  // namespace
