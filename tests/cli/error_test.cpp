// What the command line says when it refuses or fails, as Unix tools say it: the
// program, the file (escaped), the message, and the system's reason. A folder on
// the way that denies access is that, not a missing file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "files/file_io.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/job_test_support.h"

namespace {

const char kPassword[] = "errors";

// The files lie in a stage that the user nobody can reach, for the rows that need him.
class ErrorTest : public testing::Test {
public:
    const CTempFolder& Folder() const { return m_stage.Work(); }
    CSecondUserStage& Stage() { return m_stage; }

protected:
    void TearDown() override { chmod((Folder() / "closed").c_str(), 0700); }

    CSecondUserStage m_stage;
};

struct ErrorRow {
    const char* pszName;
    // Makes the files and the run; returns the line expected on stderr.
    std::function<std::string(ErrorTest&, CliRun&)> prepare;
};

class ErrorLines : public ErrorTest, public testing::WithParamInterface<ErrorRow> {};

TEST_P(ErrorLines, NameTheFileAndTheReason)
{
    CliRun run;
    run.pszPassword = kPassword;
    const std::string strExpected = GetParam().prepare(*this, run);
    const CliResult result = RunCli(run);
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strErr, strExpected);
    EXPECT_TRUE(result.strOut.empty());
}

// Root reads everything: the refusals come from the user nobody then, in the
// stage's work folder, which nobody may enter but not write.
void RunAsOtherUserWhenRoot(ErrorTest& test, CliRun& run)
{
    if (geteuid() == 0)
        RunAsNobodyFromStage(test.Stage(), run);
}

const ErrorRow kErrorRows[] = {
    {"FolderDeniesAccess",
     [](ErrorTest& test, CliRun& run) {
         const std::string strSource = test.Folder() / "closed/report.pdf";
         EXPECT_EQ(mkdir((test.Folder() / "closed").c_str(), 0700), 0);
         WriteFile(strSource, PatternBytes(10));
         EXPECT_EQ(chmod((test.Folder() / "closed").c_str(), 0), 0);
         RunAsOtherUserWhenRoot(test, run);
         run.args = {"encrypt", strSource, "/dev/null"};
         return "zeltacrypt-cli: " + strSource +
                ": the source file cannot be opened for reading: " + SystemReason(EACCES) + "\n";
     }},
    {"FileDeniesReading",
     [](ErrorTest& test, CliRun& run) {
         const std::string strSource = test.Folder() / "report.pdf";
         WriteFile(strSource, PatternBytes(10));
         EXPECT_EQ(chmod(strSource.c_str(), 0), 0);
         RunAsOtherUserWhenRoot(test, run);
         run.args = {"encrypt", strSource, "/dev/null"};
         return "zeltacrypt-cli: " + strSource +
                ": the source file cannot be opened for reading: " + SystemReason(EACCES) + "\n";
     }},
    {"DestinationFolderMissing",
     [](const ErrorTest& test, CliRun& run) {
         WriteFile(test.Folder() / "plain", PatternBytes(10));
         run.args = {"encrypt", test.Folder() / "plain", test.Folder() / "gone/out"};
         return "zeltacrypt-cli: " + test.Folder() / "gone/out" +
                ": the destination file cannot be created or written: " + SystemReason(ENOENT) + "\n";
     }},
    {"ControlCharactersInTheName",
     [](const ErrorTest& test, CliRun& run) {
         WriteFile(test.Folder() / "plain", PatternBytes(10));
         run.args = {"encrypt", test.Folder() / "plain", test.Folder() / "gone\n\x1B[2J/out"};
         return "zeltacrypt-cli: " + test.Folder() / "gone\\n\\x1B[2J/out" +
                ": the destination file cannot be created or written: " + SystemReason(ENOENT) + "\n";
     }},
};

INSTANTIATE_TEST_SUITE_P(Refusals, ErrorLines, testing::ValuesIn(kErrorRows),
                         [](const testing::TestParamInfo<ErrorRow>& param) { return param.param.pszName; });

}  // namespace
