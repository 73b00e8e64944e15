// Commands whose whole work is what they write to stdout fail, with the
// reason, when it cannot be written.

#include <gtest/gtest.h>

#include <errno.h>
#include <sys/wait.h>

#include "files/file_io.h"
#include "tests/cli/terminal_session.h"
#include "tests/support/job_test_support.h"

namespace {

// Each parameter is the whole argument list of one run.
class UnwritableOutput : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(UnwritableOutput, ExitsWithOneAndTheReason)
{
    SessionSetup setup;
    setup.strProgram = ZELTA_CLI_PROGRAM;
    setup.args = GetParam();
    // Every write to /dev/full fails with ENOSPC, hence the expected reason.
    setup.strStdout = "/dev/full";
    CTerminalSession session(setup);
    const int nStatus = session.WaitForEnd();
    // The program must end by exiting with status 1, not by a signal.
    ASSERT_TRUE(WIFEXITED(nStatus)) << nStatus;
    EXPECT_EQ(WEXITSTATUS(nStatus), 1);
    EXPECT_EQ(session.Stderr(), "zeltacrypt-cli: cannot write to standard output: " + SystemReason(ENOSPC) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Commands, UnwritableOutput,
                         testing::Values(std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"},
                                         std::vector<std::string>{"info", TestDataPath("vectors/m0-type4.enc")},
                                         std::vector<std::string>{"info", TestDataPath("vectors/plain-100.bin")}));

}  // namespace
