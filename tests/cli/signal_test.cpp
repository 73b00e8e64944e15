// SIGINT, SIGTERM and SIGHUP in the middle of a job on a 64 MiB file: the program
// ends as killed by that signal (the status a shell expects), no partial output is
// left under any name, and the earlier destination is as it was.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <tuple>

#include "tests/cli/cli_runner.h"
#include "tests/support/job_test_support.h"

namespace {

constexpr size_t kSize = size_t{64} << 20;
const char kPassword[] = "interrupted";

class Interrupted : public testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(Interrupted, EndsByTheSignalAndLeavesNothingBehind)
{
    const auto [nSignal, bDecrypt] = GetParam();
    CTempFolder folder;
    WriteFile(folder / "plain", PatternBytes(kSize));
    std::string strSource = folder / "plain";
    if (bDecrypt) {
        ASSERT_EQ(RunCli({"encrypt", "-q", "-m", "2", strSource, folder / "enc"}, kPassword).nExit, 0);
        strSource = folder / "enc";
    }
    const Bytes earlier = {'o', 'l', 'd'};
    WriteFile(folder / "out", earlier);
    const std::vector<std::string> entries = folder.Entries();

    CliRun run;
    run.args = {bDecrypt ? "decrypt" : "encrypt", "-q", "-m", "2", strSource, folder / "out"};
    run.pszPassword = kPassword;
    CCliProcess process(run);
    // Mid-job: a few MiB written of 64.
    for (int nWait = 0; nWait < 200000 && process.BytesWritten() < (1 << 20); ++nWait)
        usleep(100);
    ASSERT_GE(process.BytesWritten(), 1 << 20) << "the job did not start writing";
    kill(process.Pid(), nSignal);
    const CliResult result = process.Wait();

    EXPECT_EQ(result.nSignal, nSignal) << "exit " << result.nExit << ": " << result.strErr;
    EXPECT_EQ(folder.Entries(), entries) << "a partial output was left behind";
    EXPECT_EQ(ReadFile(folder / "out"), earlier);
}

std::string InterruptedName(const testing::TestParamInfo<std::tuple<int, bool>>& param)
{
    const auto [nSignal, bDecrypt] = param.param;
    return std::string(sigabbrev_np(nSignal)) + (bDecrypt ? "Decrypting" : "Encrypting");
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         testing::Combine(testing::Values(SIGINT, SIGTERM, SIGHUP), testing::Bool()), InterruptedName);

}  // namespace
