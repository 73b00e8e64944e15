// What the command line says, line by line, where a message could mislead: every
// name and argument it quotes escaped (controls, bidirectional controls), while
// letters of every script stay; batch lines that name their file; info and check
// on what is no regular file; a trailer that records the password and a type
// nobody can choose. And a password file that is read no further than its line.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "format/runtime_random.h"
#include "format/trailer.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/job_test_support.h"

namespace {

const char kPassword[] = "zelta-vector-0";  // what m0-type4.enc records
const char kLine[] = "zeltacrypt-cli: ";
const char kTryHelp[] = " (try 'zeltacrypt-cli --help')\n";

std::string Vector(const std::string& strName)
{
    return TestDataPath("vectors/" + strName);
}

// A trailer that records strRecorded and a type no user can choose (index 15,
// "Type 16"), with method 0, behind plain-100's bytes.
std::string ForgedTypeSixteen(const CTempFolder& folder, const std::string& strRecorded)
{
    const Bytes data = ReadFile(Vector("plain-100.bin"));
    CRuntimeRandom random;
    const Bytes trailer = BuildTrailer(data.data(), static_cast<int64_t>(data.size()),
                                       KeySettings(strRecorded, TypeIndex(15), Method::BlockKeystream), random);
    WriteFile(folder / "forged.enc", Concat(data, trailer));
    return folder / "forged.enc";
}

// What the program must say: its exit status, stdout and stderr, each whole.
struct Said {
    int nExit;
    std::string strOut;
    std::string strErr;
};

struct MessageRow {
    const char* pszName;
    // Makes the files and the run (the password kPassword unless it says
    // otherwise); returns what the program must say.
    std::function<Said(const CTempFolder&, CliRun&)> prepare;
};

class MessageRows : public testing::TestWithParam<MessageRow> {
protected:
    CTempFolder m_folder;
};

TEST_P(MessageRows, SayWhatIsTrue)
{
    CliRun run;
    run.pszPassword = kPassword;
    const Said expected = GetParam().prepare(m_folder, run);
    const CliResult result = RunCli(run);
    EXPECT_EQ(result.nExit, expected.nExit);
    EXPECT_EQ(result.strOut, expected.strOut);
    EXPECT_EQ(result.strErr, expected.strErr);
}

const MessageRow kMessageRows[] = {
    // Arguments of wrong usage.
    {"UnknownOptionWithAnEscapeSequence",
     [](const CTempFolder&, CliRun& run) {
         run.args = {"encrypt", "--\x1B[2J", "a", "b"};
         return Said{2, "", std::string(kLine) + "unknown option '--\\x1B[2J'" + kTryHelp};
     }},
    {"UnknownShortOptionThatIsALineEnd",
     [](const CTempFolder&, CliRun& run) {
         run.args = {"-q\n", "info", "a"};
         return Said{2, "", std::string(kLine) + "unknown option '-\\n'" + kTryHelp};
     }},
    {"UnknownCommandWithALineEnd",
     [](const CTempFolder&, CliRun& run) {
         run.args = {"de\ncrypt", "a", "b"};
         return Said{2, "", std::string(kLine) + "unknown command 'de\\ncrypt'" + kTryHelp};
     }},
    {"UnknownCommandTurnedAround",
     [](const CTempFolder&, CliRun& run) {
         run.args = {"\u202Etpyrced", "a", "b"};
         return Said{2, "", std::string(kLine) + "unknown command '\\u202Etpyrced'" + kTryHelp};
     }},
    {"PasswordEncodingWithAnEscapeSequence",
     [](const CTempFolder&, CliRun& run) {
         run.args = {"encrypt", "--password-encoding=CP\x1B[8m", "a", "b"};
         return Said{2, "",
                     std::string(kLine) +
                         "password encoding 'CP\\x1B[8m' is unknown or changes ASCII: give a code page such as "
                         "CP1252 or CP932, or UTF-8" +
                         kTryHelp};
     }},
    {"PasswordFileWithAControlInItsName",
     [](const CTempFolder& folder, CliRun& run) {
         run.args = {"check", "-p", folder / "pass\x07word", Vector("m0-type4.enc")};
         return Said{1, "",
                     kLine + ("cannot read the password file " + folder / "pass\\x07word") +
                         ": No such file or directory\n"};
     }},
    // Names in the jobs' lines: a missing source as every other line names a file.
    {"SourceTurnedAround",
     [](const CTempFolder& folder, CliRun& run) {
         run.args = {"encrypt", folder / "invoice\u202Efdp.exe", folder / "out"};
         return Said{1, "", kLine + folder / "invoice\\u202Efdp.exe" + ": the source file does not exist\n"};
     }},
    {"SourceWithIsolates",
     [](const CTempFolder& folder, CliRun& run) {
         run.args = {"decrypt", folder / "a\u2066b\u2069c\u202Ad\u202Ce", folder / "out"};
         return Said{1, "",
                     kLine + folder / "a\\u2066b\\u2069c\\u202Ad\\u202Ce" + ": the source file does not exist\n"};
     }},
    {"HebrewAndArabicStayAsTheyAre",
     [](const CTempFolder& folder, CliRun& run) {
         run.args = {"info", folder / "\u05E9\u05DC\u05D5\u05DD-\u0645\u0631\u062D\u0628\u0627.enc"};
         return Said{1, "",
                     kLine + folder / "\u05E9\u05DC\u05D5\u05DD-\u0645\u0631\u062D\u0628\u0627.enc" +
                         ": the source file does not exist\n"};
     }},
    {"BatchNamesEachFile",
     [](const CTempFolder& folder, CliRun& run) {
         mkdir((folder / "out").c_str(), 0755);
         WriteFile(folder / "invoice\u202Efdp.exe", PatternBytes(100));
         run.args = {"encrypt", "-d", folder / "out", folder / "gone", folder / "invoice\u202Efdp.exe"};
         return Said{1, "",
                     kLine + folder / "gone" + ": the source file does not exist\n" + kLine +
                         folder / "invoice\\u202Efdp.exe -> " + folder / "out/invoice\\u202Efdp.exe.enc" + ": done\n" +
                         kLine + "1 done, 1 failed\n"};
     }},
    {"BatchCodePageNoteNamesItsFile",
     [](const CTempFolder& folder, CliRun& run) {
         mkdir((folder / "out").c_str(), 0755);
         run.pszPassword = "Gr\u00fc\u00dfe";
         run.args = {"decrypt", "-d", folder / "out", Vector("m2-type4-cp1252.enc")};
         return Said{0, "",
                     kLine + Vector("m2-type4-cp1252.enc") +
                         ": the file was encrypted with this password in code page 1252\n" + kLine +
                         Vector("m2-type4-cp1252.enc") + " -> " + folder / "out/m2-type4-cp1252" + ": done\n" + kLine +
                         "1 done, 0 failed\n"};
     }},
    // What is no regular file has no trailer to look at, and is said to be none.
    {"InfoOnAFifo",
     [](const CTempFolder& folder, CliRun& run) {
         mkfifo((folder / "fifo").c_str(), 0600);
         run.args = {"info", folder / "fifo"};
         return Said{1, "", kLine + folder / "fifo" + ": the file is not a regular file\n"};
     }},
    {"CheckOnADevice",
     [](const CTempFolder&, CliRun& run) {
         run.args = {"check", "/dev/zero"};
         return Said{1, "", std::string(kLine) + "/dev/zero: the file is not a regular file\n"};
     }},
    // A trailer that records the password and "Type 16": the password is not what is wrong.
    {"CheckRecordedTypeNobodyCanChoose",
     [](const CTempFolder& folder, CliRun& run) {
         const std::string strForged = ForgedTypeSixteen(folder, kPassword);
         run.args = {"check", strForged};
         return Said{1,
                     strForged +
                         ": the password matches the one the trailer records, but the type it records, Type 16, "
                         "cannot be chosen\n",
                     ""};
     }},
    {"CheckRecordedTypeNobodyCanChooseInACodePage",
     [](const CTempFolder& folder, CliRun& run) {
         const std::string strForged = ForgedTypeSixteen(folder, "Gr\xFC\xDF"
                                                                 "e");
         run.pszPassword = "Gr\u00fc\u00dfe";
         run.args = {"check", strForged};
         return Said{1,
                     strForged +
                         ": the password matches the one the trailer records, in code page 1252, but the type it "
                         "records, Type 16, cannot be chosen\n",
                     ""};
     }},
    {"CheckWrongPasswordOnTypeNobodyCanChoose",
     [](const CTempFolder& folder, CliRun& run) {
         const std::string strForged = ForgedTypeSixteen(folder, "another");
         run.args = {"check", strForged};
         return Said{1, strForged + ": the password does not match the one the trailer records\n", ""};
     }},
    {"DecryptRecordedTypeNobodyCanChoose",
     [](const CTempFolder& folder, CliRun& run) {
         const std::string strForged = ForgedTypeSixteen(folder, kPassword);
         run.args = {"decrypt", strForged, folder / "out"};
         return Said{1, "",
                     kLine + strForged +
                         ": the password matches the one the source file's trailer records, but the type it "
                         "records is none of Type 1 to Type 15: the trailer is damaged\n"};
     }},
    {"DecryptRecordedTypeNobodyCanChooseWithSettingsGiven",
     [](const CTempFolder& folder, CliRun& run) {
         const std::string strForged = ForgedTypeSixteen(folder, kPassword);
         run.args = {"decrypt", "-t", "1", "-m", "0", strForged, folder / "out"};
         return Said{1, "",
                     kLine + strForged +
                         ": the password matches the one the source file's trailer records, but the type it "
                         "records is none of Type 1 to Type 15: the trailer is damaged\n"};
     }},
    {"DecryptRecordedTypeNobodyCanChooseForcedWithSettingsGiven",
     [](const CTempFolder& folder, CliRun& run) {
         const std::string strForged = ForgedTypeSixteen(folder, kPassword);
         run.args = {"decrypt", "--force", "-t", "1", "-m", "0", strForged, folder / "out"};
         return Said{0, "", std::string(kLine) + "Done.\n"};
     }},
    {"DecryptWrongPasswordOnTypeNobodyCanChoose",
     [](const CTempFolder& folder, CliRun& run) {
         const std::string strForged = ForgedTypeSixteen(folder, "another");
         run.args = {"decrypt", strForged, folder / "out"};
         return Said{1, "",
                     kLine + strForged + ": the source file was encrypted with another password, type or method\n"};
     }},
};

INSTANTIATE_TEST_SUITE_P(Lines, MessageRows, testing::ValuesIn(kMessageRows),
                         [](const testing::TestParamInfo<MessageRow>& param) { return param.param.pszName; });

// -p <(echo pw; sleep 20): the writer keeps the pipe open after the line, and
// only the first line counts, so the program does not wait for the rest.
TEST(PasswordFileFromAPipe, IsReadNoFurtherThanItsFirstLine)
{
    int anPipe[2] = {-1, -1};
    ASSERT_EQ(pipe(anPipe), 0);
    const std::string strLine = std::string(kPassword) + "\nthe rest is never read\n";
    ASSERT_EQ(write(anPipe[1], strLine.data(), strLine.size()), static_cast<ssize_t>(strLine.size()));
    // Closed by the test once the program has ended, or after 20 s should it wait.
    std::mutex mutex;
    std::condition_variable ended;
    bool bEnded = false;
    std::thread writer([&] {
        std::unique_lock lock(mutex);
        ended.wait_for(lock, std::chrono::seconds(20), [&] { return bEnded; });
        close(anPipe[1]);
    });

    CliRun run;
    run.args = {"check", "-p", "/dev/stdin", Vector("m0-type4.enc")};
    run.nStdin = anPipe[0];
    const auto start = std::chrono::steady_clock::now();
    const CliResult result = RunCli(run);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    {
        std::lock_guard lock(mutex);
        bEnded = true;
    }
    ended.notify_one();
    writer.join();
    close(anPipe[0]);

    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(result.strOut, Vector("m0-type4.enc") + ": the password matches the one the trailer records\n");
    EXPECT_LT(elapsed, std::chrono::seconds(10)) << "the program waited for the end of the pipe";
}

}  // namespace
