// Sources whose length is not known in advance: standard input from a pipe ("-"),
// files of /proc that report no size, files of /sys that report more than they
// hold. What the format allows is done (encrypting with methods 0 and 1, byte for
// byte as from a file); the rest is refused at once with the reason.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <thread>
#include <tuple>

#include "tests/cli/cli_runner.h"
#include "tests/support/job_test_support.h"

namespace {

const char kPassword[] = "streams";

// Runs the program with the bytes on a pipe as standard input.
CliResult RunWithPipedInput(const std::vector<std::string>& args, const Bytes& input)
{
    // A program that refuses at once closes the pipe unread: the write fails (EPIPE)
    // instead of ending the test. The program itself gets the default action back.
    signal(SIGPIPE, SIG_IGN);
    int anPipe[2];
    if (pipe2(anPipe, O_CLOEXEC) != 0)
        return {};
    CliRun run;
    run.args = args;
    run.pszPassword = kPassword;
    run.nStdin = anPipe[0];
    CCliProcess process(run);
    close(anPipe[0]);
    std::thread writer([&] {
        for (size_t nDone = 0; nDone < input.size();) {
            const ssize_t nWritten = write(anPipe[1], input.data() + nDone, input.size() - nDone);
            if (nWritten <= 0)
                break;
            nDone += static_cast<size_t>(nWritten);
        }
        close(anPipe[1]);
    });
    CliResult result = process.Wait();
    writer.join();
    return result;
}

// Sizes around the chunk length, whose first chunk decides the keystream.
class PipedSource : public testing::TestWithParam<std::tuple<int32_t, size_t>> {
protected:
    CTempFolder m_folder;
};

TEST_P(PipedSource, EncryptsAsTheSameBytesFromAFile)
{
    const auto [nMethod, nSize] = GetParam();
    const std::string strMethod = std::to_string(nMethod);
    WriteFile(m_folder / "plain", PatternBytes(nSize, 7));
    ASSERT_EQ(RunCli({"encrypt", "-q", "-m", strMethod, m_folder / "plain", m_folder / "from-file"}, kPassword).nExit,
              0);
    const CliResult result =
        RunWithPipedInput({"encrypt", "-q", "-m", strMethod, "-", m_folder / "from-pipe"}, PatternBytes(nSize, 7));
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(ReadFile(m_folder / "from-pipe"), ReadFile(m_folder / "from-file"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PipedSource,
                         testing::Combine(testing::Values(0, 1), testing::Values(0, 100, 32767, 32768, 70000)),
                         [](const testing::TestParamInfo<std::tuple<int32_t, size_t>>& param) {
                             return "Method" + std::to_string(std::get<0>(param.param)) + "Size" +
                                    std::to_string(std::get<1>(param.param));
                         });

struct RefusedRow {
    const char* pszName;
    const char* pszCommand;
    const char* pszMethod;
};

class PipedSourceRefused : public testing::TestWithParam<RefusedRow> {};

TEST_P(PipedSourceRefused, AtOnceWithTheReason)
{
    const RefusedRow& row = GetParam();
    CTempFolder folder;
    const CliResult result =
        RunWithPipedInput({row.pszCommand, "-q", "-m", row.pszMethod, "-", folder / "out"}, PatternBytes(1000));
    EXPECT_EQ(result.nExit, 1);
    EXPECT_NE(result.strErr.find("/dev/stdin: the source's length cannot be known in advance"), std::string::npos)
        << result.strErr;
    EXPECT_TRUE(folder.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Jobs, PipedSourceRefused,
                         testing::Values(RefusedRow{"DecryptingMethod0", "decrypt", "0"},
                                         RefusedRow{"DecryptingMethod2", "decrypt", "2"},
                                         RefusedRow{"EncryptingMethod2", "encrypt", "2"}),
                         [](const testing::TestParamInfo<RefusedRow>& param) { return param.param.pszName; });

// Standard input from a file is that file: every job, and info, can read it.
TEST(FileOnStandardInput, DecryptsWithMethod2AndTellsItsTrailer)
{
    CTempFolder folder;
    WriteFile(folder / "plain", PatternBytes(3000));
    ASSERT_EQ(RunCli({"encrypt", "-q", "-m", "2", folder / "plain", folder / "enc"}, kPassword).nExit, 0);
    CliRun run;
    run.args = {"decrypt", "-q", "-m", "2", "-", folder / "back"};
    run.pszPassword = kPassword;
    run.nStdin = open((folder / "enc").c_str(), O_RDONLY | O_CLOEXEC);
    const CliResult result = RunCli(run);
    close(run.nStdin);
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(ReadFile(folder / "back"), PatternBytes(3000));

    CliRun info;
    info.args = {"info", "-"};
    info.nStdin = open((folder / "enc").c_str(), O_RDONLY | O_CLOEXEC);
    const CliResult told = RunCli(info);
    close(info.nStdin);
    EXPECT_EQ(told.nExit, 0) << told.strErr;
    EXPECT_NE(told.strOut.find("recognised trailer"), std::string::npos) << told.strOut;
}

// A device on both sides is no file that the job could cut short under itself.
TEST(StandardStreams, NullDeviceOnBothSidesIsNoSameFile)
{
    CliRun run;
    run.args = {"encrypt", "-q", "-", "-"};
    run.pszPassword = kPassword;
    run.nStdout = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const CliResult result = RunCli(run);
    close(run.nStdout);
    EXPECT_EQ(result.nExit, 0) << result.strErr;
}

// /proc/version says it is empty and holds a line: what it holds is encrypted.
TEST(SystemFile, WithoutASizeIsReadToItsEnd)
{
    const Bytes version = ReadFile("/proc/version");
    ASSERT_FALSE(version.empty());
    CTempFolder folder;
    const CliResult encrypted = RunCli({"encrypt", "-q", "/proc/version", folder / "enc"}, kPassword);
    ASSERT_EQ(encrypted.nExit, 0) << encrypted.strErr;
    ASSERT_EQ(RunCli({"decrypt", "-q", folder / "enc", folder / "back"}, kPassword).nExit, 0);
    EXPECT_EQ(ReadFile(folder / "back"), version);

    const CliResult method2 = RunCli({"encrypt", "-q", "-m", "2", "/proc/version", folder / "enc2"}, kPassword);
    EXPECT_EQ(method2.nExit, 1);
    EXPECT_NE(method2.strErr.find("/proc/version: the source's length cannot be known"), std::string::npos)
        << method2.strErr;
}

// A file of /sys reports 4096 bytes and holds a line: never a cut output as done.
TEST(SystemFile, HoldingLessThanItsSizeIsRefused)
{
    const std::string strFile = "/sys/class/net/lo/address";
    if (access(strFile.c_str(), R_OK) != 0)
        GTEST_SKIP() << strFile << " is not here";
    CTempFolder folder;
    const CliResult result = RunCli({"encrypt", "-q", strFile, folder / "enc"}, kPassword);
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strErr, "zeltacrypt-cli: " + strFile +
                                 ": the source file holds fewer bytes than its size says (a file of the system, "
                                 "such as under /sys)\n");
    EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
