// Where the command line's password comes from, and the prompt on a real
// (pseudo-)terminal: echo off whenever it reads, the terminal given back on
// every way out, the environment variable gone before anything is started.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/cli/terminal_session.h"
#include "tests/support/job_output.h"
#include "tests/support/job_test_support.h"

namespace {

constexpr char kVariable[] = "ZELTACRYPT_PASSWORD";
constexpr char kSecret[] = "s3cret";  // never to be seen on the terminal

class PasswordTest : public testing::Test {
protected:
    void SetUp() override { WriteFile(m_folder / "plain", PatternBytes(3000)); }

    // The program encrypting plain to out; the variable is unset unless a row sets it.
    SessionSetup Encrypt(std::vector<std::string> extraArgs = {}) const
    {
        SessionSetup setup;
        setup.strProgram = ZELTA_CLI_PROGRAM;
        setup.args = {"encrypt", "-q"};
        setup.args.insert(setup.args.end(), extraArgs.begin(), extraArgs.end());
        setup.args.push_back(m_folder / "plain");
        setup.args.push_back(m_folder / "out");
        setup.environment = {{kVariable, std::nullopt}};
        return setup;
    }

    // What the job makes of plain with this password.
    Bytes EncryptedWith(const std::string& strPassword) const
    {
        return EncryptedBytes(ReadFile(m_folder / "plain"), strPassword, TypeIndex(0), Method::BlockKeystream);
    }

    // Answers both prompts with kSecret and checks the job's output.
    void AnswerBothPrompts(CTerminalSession& session, size_t nFrom)
    {
        ASSERT_TRUE(session.WaitForText("Password: ", nFrom)) << session.TerminalText();
        EXPECT_FALSE(session.EchoIsOn());
        session.Type(std::string(kSecret) + "\n");
        ASSERT_TRUE(session.WaitForText("Repeat password: ", nFrom)) << session.TerminalText();
        session.Type(std::string(kSecret) + "\n");
        const int nStatus = session.WaitForEnd();
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus << ": " << session.Stderr();
        EXPECT_EQ(ReadFile(m_folder / "out"), EncryptedWith(kSecret));
        EXPECT_EQ(session.TerminalText().find(kSecret), std::string::npos) << session.TerminalText();
        EXPECT_TRUE(session.EchoIsOn());
    }

    // Waits for the prompt with echo off, then sends nSignal: typed as pszKey
    // on the terminal's keyboard, or with kill when there is no key for it.
    static void SignalAtThePrompt(CTerminalSession& session, int nSignal, const char* pszKey)
    {
        ASSERT_TRUE(session.WaitForText("Password: ")) << session.TerminalText();
        ASSERT_FALSE(session.EchoIsOn());
        if (pszKey != nullptr)
            session.Type(pszKey);
        else
            kill(session.Pid(), nSignal);
    }

    CTempFolder m_folder;
};

struct SourceCase {
    const char* pszName;
    std::optional<std::string> variable;
    std::optional<std::string> file;      // the contents of a file given with -p
    std::vector<std::string> typed;       // typed at each prompt in turn
    std::optional<std::string> password;  // what the output is encrypted with; none: refused
    bool bWarning;                        // the empty-password warning
    const char* pszProblem;               // in the refusal
};

class PasswordSource : public PasswordTest, public testing::WithParamInterface<SourceCase> {};

TEST_P(PasswordSource, GivesThePasswordOrRefuses)
{
    const SourceCase& row = GetParam();
    std::vector<std::string> passwordFile;
    if (row.file) {
        WriteFile(m_folder / "pw", Bytes(row.file->begin(), row.file->end()));
        passwordFile = {"-p", m_folder / "pw"};
    }
    SessionSetup setup = Encrypt(passwordFile);
    setup.environment = {{kVariable, row.variable}};
    CTerminalSession session(setup);
    ASSERT_TRUE(session.Started());
    const char* const apszPrompts[] = {"Password: ", "Repeat password: "};
    for (size_t k = 0; k < row.typed.size(); ++k) {
        ASSERT_TRUE(session.WaitForText(apszPrompts[k])) << session.TerminalText();
        session.Type(row.typed[k]);
    }
    const int nStatus = session.WaitForEnd();
    ASSERT_TRUE(WIFEXITED(nStatus)) << nStatus;
    const std::string strErr = session.Stderr();
    if (row.password) {
        EXPECT_EQ(WEXITSTATUS(nStatus), 0) << strErr;
        EXPECT_EQ(ReadFile(m_folder / "out"), EncryptedWith(*row.password));
    } else {
        EXPECT_EQ(WEXITSTATUS(nStatus), 1);
        EXPECT_NE(strErr.find(row.pszProblem), std::string::npos) << strErr;
        EXPECT_FALSE(PathExists(m_folder / "out"));
    }
    if (row.bWarning)
        EXPECT_EQ(strErr, "zeltacrypt-cli: warning: the password is empty: anyone who has the file can decrypt it\n");
    else
        EXPECT_EQ(strErr.find("warning"), std::string::npos) << strErr;
    const std::string& strTerminal = session.TerminalText();
    EXPECT_EQ(strTerminal.find("Password: ") != std::string::npos, !row.typed.empty()) << strTerminal;
    EXPECT_EQ(strTerminal.find(kSecret), std::string::npos) << strTerminal;
    EXPECT_TRUE(session.EchoIsOn());
}

const std::string kLine = std::string(kSecret) + "\n";

INSTANTIATE_TEST_SUITE_P(
    Sources, PasswordSource,
    testing::Values(
        SourceCase{"Variable", kSecret, std::nullopt, {}, kSecret, false, ""},
        SourceCase{"EmptyVariableAsksAtThePrompt", "", std::nullopt, {kLine, kLine}, kSecret, false, ""},
        SourceCase{"FileBeforeVariable", "other", kSecret + std::string("\nsecond line\n"), {}, kSecret, false, ""},
        SourceCase{"EmptyFileIsAnEmptyPassword", std::nullopt, "", {}, "", true, ""},
        SourceCase{"FileWithOnlyALineEndIsAnEmptyPassword", std::nullopt, "\r\n", {}, "", true, ""},
        SourceCase{"EmptyLineTypedIsAnEmptyPassword", std::nullopt, std::nullopt, {"\n", "\n"}, "", true, ""},
        SourceCase{"CtrlDAtThePromptCancels", std::nullopt, std::nullopt, {"\x04"}, std::nullopt, false, "cancelled"},
        SourceCase{"CtrlDAtTheRepeatPromptCancels",
                   std::nullopt,
                   std::nullopt,
                   {kLine, "\x04"},
                   std::nullopt,
                   false,
                   "cancelled"},
        SourceCase{"TextWithoutEnterThenCtrlDCancels",
                   std::nullopt,
                   std::nullopt,
                   {std::string(kSecret) + "\x04\x04"},
                   std::nullopt,
                   false,
                   "cancelled"},
        SourceCase{"PasswordsThatDifferAreRefused",
                   std::nullopt,
                   std::nullopt,
                   {kLine, "other\n"},
                   std::nullopt,
                   false,
                   "do not match"}),
    RowName<SourceCase>);

// The opener of --open, and whatever it starts, must not inherit the password:
// a stand-in for xdg-open records whether it saw the variable.
TEST_F(PasswordTest, TheOpenerNeverSeesTheVariable)
{
    mkdir((m_folder / "bin").c_str(), 0755);
    const std::string strRecord = m_folder / "opener-saw";
    const std::string strScript = std::string("#!/bin/sh\nif [ -n \"${") + kVariable +
                                  "+set}\" ]; then r=variable; else r=nothing; fi\n"
                                  "echo $r > '" +
                                  strRecord + ".part' && mv '" + strRecord + ".part' '" + strRecord + "'\n";
    WriteFile(m_folder / "bin/xdg-open", Bytes(strScript.begin(), strScript.end()));
    chmod((m_folder / "bin/xdg-open").c_str(), 0755);
    WriteFile(m_folder / "pw", Bytes(kLine.begin(), kLine.end()));

    for (const bool bFromFile : {false, true}) {
        SCOPED_TRACE(bFromFile ? "password from a file, variable set too" : "password from the variable");
        unlink(strRecord.c_str());
        SessionSetup setup = bFromFile ? Encrypt({"--open", "-p", m_folder / "pw"}) : Encrypt({"--open"});
        setup.environment = {{kVariable, kSecret}, {"PATH", m_folder / "bin" + ":/usr/bin:/bin"}};
        CTerminalSession session(setup);
        const int nStatus = session.WaitForEnd();
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << session.Stderr();
        for (int k = 0; k < 500 && !PathExists(strRecord); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const Bytes record = ReadFile(strRecord);
        EXPECT_EQ(std::string(record.begin(), record.end()), "nothing\n");
    }
}

// The variable's text is overwritten where the process keeps it, so that
// /proc/PID/environ no longer shows it while the job runs. The password file is
// a FIFO here (as with -p <(...)): the program waits on it with the variable
// already taken.
TEST_F(PasswordTest, TheVariableIsGoneFromTheProcessEnvironmentAtOnce)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: the program is not dumpable, so its user cannot read its environment";
    const std::string strFifo = m_folder / "pw-fifo";
    ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
    SessionSetup setup = Encrypt({"-p", strFifo});
    setup.environment = {{kVariable, "variable-secret"}};
    CTerminalSession session(setup);
    ASSERT_TRUE(session.Started());
    // Opening the FIFO for writing waits for the program to open it for reading.
    const int nWriter = open(strFifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(nWriter, 0);
    const Bytes environment = ReadFile("/proc/" + std::to_string(session.Pid()) + "/environ");
    const std::string strEnvironment(environment.begin(), environment.end());
    EXPECT_NE(strEnvironment.find("PATH="), std::string::npos) << "the environment could not be read";
    EXPECT_EQ(strEnvironment.find("variable-secret"), std::string::npos);
    ASSERT_EQ(write(nWriter, kLine.data(), kLine.size()), static_cast<ssize_t>(kLine.size()));
    close(nWriter);
    const int nStatus = session.WaitForEnd();
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << session.Stderr();
    EXPECT_EQ(ReadFile(m_folder / "out"), EncryptedWith(kSecret));
}

// Started in the background (&), the program waits for fg before it touches
// the terminal, and at the end gives back the modes it found then, not those
// of the shell's line editor, which held the terminal while it waited.
TEST_F(PasswordTest, StartedInTheBackgroundItWaitsForTheForeground)
{
    SessionSetup setup = Encrypt();
    setup.bInBackground = true;
    CTerminalSession session(setup);
    ASSERT_TRUE(session.WaitUntilStopped());
    EXPECT_EQ(session.TerminalText().find("Password"), std::string::npos);
    EXPECT_EQ(session.LocalModes() & (ICANON | ECHO), 0u) << "the line editor's modes were changed";
    session.BringToForeground();
    AnswerBothPrompts(session, 0);
    EXPECT_EQ(session.LocalModes() & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

struct EndingCase {
    const char* pszName;
    int nSignal;
    const char* pszKey;  // typed on the terminal; null: sent with kill
    bool bIgnoredAtStart;
};

class PromptEnding : public PasswordTest, public testing::WithParamInterface<EndingCase> {};

// A signal that ends the program at the prompt gives the terminal back first,
// then ends it as that signal does; one it was started with ignored stays so.
TEST_P(PromptEnding, GivesTheTerminalBackThenEndsByTheSignal)
{
    const EndingCase& row = GetParam();
    SessionSetup setup = Encrypt();
    if (row.bIgnoredAtStart)
        setup.ignoredSignals = {row.nSignal};
    CTerminalSession session(setup);
    ASSERT_NO_FATAL_FAILURE(SignalAtThePrompt(session, row.nSignal, row.pszKey));
    if (row.bIgnoredAtStart) {
        // Typed or not, the signal changed nothing: the prompt still waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        AnswerBothPrompts(session, 0);
        return;
    }
    const int nStatus = session.WaitForEnd();
    EXPECT_TRUE(WIFSIGNALED(nStatus)) << nStatus;
    EXPECT_EQ(WTERMSIG(nStatus), row.nSignal);
    EXPECT_TRUE(session.EchoIsOn());
    EXPECT_FALSE(PathExists(m_folder / "out"));
}

INSTANTIATE_TEST_SUITE_P(Signals, PromptEnding,
                         testing::Values(EndingCase{"CtrlC", SIGINT, "\x03", false},
                                         EndingCase{"Hangup", SIGHUP, nullptr, false},
                                         EndingCase{"Terminate", SIGTERM, nullptr, false},
                                         EndingCase{"Quit", SIGQUIT, nullptr, false},
                                         EndingCase{"HangupIgnoredByNohup", SIGHUP, nullptr, true},
                                         EndingCase{"CtrlCIgnoredInTheBackground", SIGINT, "\x03", true}),
                         RowName<EndingCase>);

struct StopCase {
    const char* pszName;
    int nSignal;
    const char* pszKey;      // typed on the terminal; null: sent with kill
    bool bEchoWhileStopped;  // SIGSTOP cannot be caught: the shell gives the terminal its modes back
};

class PromptStop : public PasswordTest, public testing::WithParamInterface<StopCase> {};

// Stopped at the prompt, the terminal echoes again for the shell; continued
// (fg), the prompt turns echo off and asks again, whatever the shell did to
// the terminal meanwhile.
TEST_P(PromptStop, EchoComesBackForTheShellAndGoesAgainOnContinue)
{
    const StopCase& row = GetParam();
    CTerminalSession session(Encrypt());
    ASSERT_NO_FATAL_FAILURE(SignalAtThePrompt(session, row.nSignal, row.pszKey));
    ASSERT_TRUE(session.WaitUntilStopped());
    EXPECT_EQ(session.EchoIsOn(), row.bEchoWhileStopped);

    // What an interactive shell does on the way to fg.
    session.SetEcho(true);
    const size_t nMark = session.TerminalText().size();
    kill(session.Pid(), SIGCONT);
    AnswerBothPrompts(session, nMark);
}

INSTANTIATE_TEST_SUITE_P(Stops, PromptStop,
                         testing::Values(StopCase{"CtrlZ", SIGTSTP, "\x1a", true},
                                         StopCase{"TerminalStopSignal", SIGTSTP, nullptr, true},
                                         StopCase{"StopSignal", SIGSTOP, nullptr, false}),
                         RowName<StopCase>);

}  // namespace
