// The command-line program, run as a user runs it: arguments, password sources,
// exit status, what goes to stdout and stderr, and the files it writes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_io.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "testkit/vector_file.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/job_test_support.h"

namespace {

// The path of a stored file in the test data's vectors folder.
std::string Vector(const std::string& strName)
{
    return TestDataPath("vectors/" + strName);
}

// Counts newline characters, so "a\nb" counts 1 and "a\nb\n" counts 2.
size_t LineCount(const std::string& strText)
{
    return static_cast<size_t>(std::count(strText.begin(), strText.end(), '\n'));
}

// Each parameter is an argument list that must be refused as wrong usage.
class WrongUsage : public testing::TestWithParam<std::vector<std::string>> {};

// A password is given so that none of the refusals can come from a missing password. Each must
// exit with 2, put exactly one line naming --help on stderr, and leave stdout empty.
TEST_P(WrongUsage, ExitsWithTwoAndAOneLineHint)
{
    const CliResult result = RunCli(GetParam(), "pw");
    EXPECT_EQ(result.nExit, 2);
    EXPECT_EQ(LineCount(result.strErr), 1u) << result.strErr;
    EXPECT_NE(result.strErr.find("--help"), std::string::npos);
    EXPECT_TRUE(result.strOut.empty());
}

// The cases are: no arguments, an unknown command, missing or extra operands, a type outside 1 to
// 15, a non-numeric type, method 3, options with missing, unknown or unwanted values, a password
// on the command line, options that info or check do not take, an empty --to-dir, and "-" used
// with --open or a destination folder.
INSTANTIATE_TEST_SUITE_P(
    Arguments, WrongUsage,
    testing::Values(
        std::vector<std::string>{}, std::vector<std::string>{"frob", "a", "b"},
        std::vector<std::string>{"encrypt"}, std::vector<std::string>{"decrypt", "a", "b", "c"},
        std::vector<std::string>{"encrypt", "-r", "a", "b"}, std::vector<std::string>{"decrypt", "-r", "a"},
        std::vector<std::string>{"encrypt", "-t", "0", "a", "b"},
        std::vector<std::string>{"encrypt", "--type=16", "a", "b"},
        std::vector<std::string>{"encrypt", "-t", "x", "a", "b"},
        std::vector<std::string>{"encrypt", "-m", "3", "a", "b"}, std::vector<std::string>{"encrypt", "-t"},
        std::vector<std::string>{"encrypt", "--bogus", "a", "b"}, std::vector<std::string>{"encrypt", "-x", "a", "b"},
        std::vector<std::string>{"encrypt", "--force=yes", "a", "b"},
        std::vector<std::string>{"encrypt", "--password", "secret", "a", "b"},
        std::vector<std::string>{"encrypt", "--open", "a", "-"}, std::vector<std::string>{"info"},
        std::vector<std::string>{"info", "-m", "1", "a"}, std::vector<std::string>{"info", "--to-dir", "x", "a"},
        std::vector<std::string>{"check"}, std::vector<std::string>{"check", "-t", "2", "a"},
        std::vector<std::string>{"check", "--force-overwrite", "a"}, std::vector<std::string>{"encrypt", "-d", "x"},
        std::vector<std::string>{"encrypt", "--to-dir=", "a"}, std::vector<std::string>{"decrypt", "-d", "x", "a", "-"},
        std::vector<std::string>{"encrypt", "--open", "-d", "x", "a"}));

// The help text must name every command, option and environment variable, and the version line
// must start with the program's name; both go to stdout.
TEST(Cli, HelpAndVersionGoToStdout)
{
    const CliResult help = RunCli({"--help"});
    EXPECT_EQ(help.nExit, 0);
    for (const char* pszOption : {"encrypt", "decrypt", "info", "check", "--type", "--method", "--password-file",
                                  "--to-dir", "--force-overwrite", "--force", "--open", "--quiet", "--version",
                                  "ZELTACRYPT_PASSWORD", "ZELTACRYPT_THREADS", "ZELTACRYPT_BLOWFISH_PATH"})
        EXPECT_NE(help.strOut.find(pszOption), std::string::npos) << pszOption;
    const CliResult version = RunCli({"-V"});
    EXPECT_EQ(version.nExit, 0);
    // rfind from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(version.strOut.rfind("zeltacrypt-cli ", 0), 0u);
}

// The text of one manifest record; the file names are relative to the vectors folder.
struct CliVectorCase {
    std::string strEncrypted;
    std::string strPlain;
    std::string strMethod;
    std::string strType;
    std::string strPassword;
};

// The stored files of the vectors' manifest whose password is the text a user
// types here; those typed in an old code page have a test of their own.
std::vector<CliVectorCase> TypedPasswordVectors()
{
    // Turns a field's bytes into a string one byte per character.
    const auto text = [](const VectorRecord& record, const char* pszField) {
        const Bytes& value = record.Field(pszField);
        return std::string(value.begin(), value.end());
    };
    std::vector<CliVectorCase> rows;
    for (const VectorRecord& record : ReadVectorFile(TestDataPath("vectors/vectors.vec"))) {
        // Records that carry a CodePage field are left out here.
        if (record.fields.count("CodePage") == 0)
            rows.push_back({text(record, "File"), text(record, "Plain"), text(record, "Method"), text(record, "Type"),
                            text(record, "Password")});
    }
    return rows;
}

class CliVector : public testing::TestWithParam<CliVectorCase> {
protected:
    CTempFolder m_folder;
};

// Encrypting the stored plain file with the recorded method and type must give the stored file
// byte for byte, and decrypting the stored file must give back the plain file.
TEST_P(CliVector, EncryptsAndDecryptsLikeTheWindow)
{
    const CliVectorCase& row = GetParam();
    // An empty variable counts as none: the empty password comes from a file, and is said.
    const bool bEmpty = row.strPassword.empty();
    const std::string strWarning =
        bEmpty ? "zeltacrypt-cli: warning: the password is empty: anyone who has the file can decrypt it\n" : "";
    std::vector<std::string> encrypt{"encrypt", "-q", "-m", row.strMethod, "--type", row.strType};
    if (bEmpty) {
        WriteFile(m_folder / "empty", {});
        encrypt.insert(encrypt.end(), {"-p", m_folder / "empty"});
    }
    encrypt.insert(encrypt.end(), {Vector(row.strPlain), m_folder / "enc"});
    const CliResult encrypted = RunCli(encrypt, row.strPassword.c_str());
    EXPECT_EQ(encrypted.nExit, 0) << encrypted.strErr;
    EXPECT_EQ(encrypted.strErr, strWarning);
    EXPECT_EQ(ReadFile(m_folder / "enc"), ReadFile(Vector(row.strEncrypted)));

    // The password file's first line counts, without its line end.
    WriteFile(m_folder / "pw",
              Concat(Bytes(row.strPassword.begin(), row.strPassword.end()), Bytes{'\r', '\n', 'x', '\n'}));
    // The environment holds another password, so success shows that -p takes precedence. The file
    // holds the password followed by "\r\n" and "x\n", and only the first line counts, without its
    // "\r\n": for "abc" the file's bytes are "abc\r\nx\n" and the password is "abc".
    const CliResult decrypted = RunCli({"decrypt", "-m", row.strMethod, "-t", row.strType, "-p", m_folder / "pw",
                                        Vector(row.strEncrypted), m_folder / "plain"},
                                       "not this one");
    EXPECT_EQ(decrypted.nExit, 0) << decrypted.strErr;
    EXPECT_EQ(ReadFile(m_folder / "plain"), ReadFile(Vector(row.strPlain)));
    // Without -q, stderr must hold only the warning and the completion message, since a pipe is
    // not a terminal.
    EXPECT_EQ(decrypted.strErr, strWarning + "zeltacrypt-cli: " + LoadMessage(MSG_JOB_DONE) + "\n")
        << "no progress off a terminal";
}

// The name is built from the record's method and type, for example Method2Type4.
std::string CliVectorName(const testing::TestParamInfo<CliVectorCase>& param)
{
    return "Method" + param.param.strMethod + "Type" + param.param.strType;
}

// The manifest is read when the tests are registered, so each of its records becomes a test of its
// own.
INSTANTIATE_TEST_SUITE_P(Stored, CliVector, testing::ValuesIn(TypedPasswordVectors()), CliVectorName);

class CliJob : public testing::Test {
protected:
    // Each test starts with 5000 pattern bytes in the file plain.
    void SetUp() override { WriteFile(m_folder / "plain", PatternBytes(5000)); }

    CTempFolder m_folder;
};

// Uses the joined short forms "-qm" and "-t7" for encrypting and the long form --method for
// decrypting, and each method must round-trip.
TEST_F(CliJob, RoundTripsEveryMethod)
{
    for (const char* pszMethod : {"0", "1", "2"}) {
        EXPECT_EQ(RunCli({"encrypt", "-qm", pszMethod, "-t7", m_folder / "plain", m_folder / "enc"}, "pw").nExit, 0);
        EXPECT_EQ(RunCli({"decrypt", "-q", "--method", pszMethod, "-t", "7", m_folder / "enc", m_folder / "back"}, "pw")
                      .nExit,
                  0);
        EXPECT_EQ(ReadFile(m_folder / "back"), PatternBytes(5000)) << "method " << pszMethod;
    }
}

// A script named xdg-open records its arguments. It writes into a .part file and then renames it,
// so the test never reads a half-written record.
TEST_F(CliJob, OpenHandsTheDestinationToTheDesktopOpener)
{
    mkdir((m_folder / "bin").c_str(), 0755);
    const std::string strRecord = m_folder / "opened";
    const std::string strScript = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + strRecord + ".part'\nmv '" + strRecord +
                                  ".part' '" + strRecord + "'\n";
    WriteFile(m_folder / "bin/xdg-open", Bytes(strScript.begin(), strScript.end()));
    chmod((m_folder / "bin/xdg-open").c_str(), 0755);

    // PATH starts with the test's bin folder, so the script is found before any installed opener.
    const CliResult result = RunCli({"encrypt", "--open", m_folder / "plain", m_folder / "out"}, "pw",
                                    m_folder.Path() + "/bin:/usr/bin:/bin");
    EXPECT_EQ(result.nExit, 0);
    EXPECT_TRUE(result.strErr.empty()) << "no completion message when the output is opened: " << result.strErr;
    // The opener may finish after the program has exited, so the record is polled for up to 200 ×
    // 10 ms = 2 s.
    for (int k = 0; k < 200 && !PathExists(strRecord); ++k)
        usleep(10000);
    ASSERT_TRUE(PathExists(strRecord));
    const Bytes opened = ReadFile(strRecord);
    // The opener must get exactly one argument: the destination path.
    EXPECT_EQ(std::string(opened.begin(), opened.end()), m_folder / "out" + "\n");
}

// As Unix tools say it: the program, the file, the message as a clause, the reason.
TEST_F(CliJob, RefusalExitsWithOneAndTheSystemsMessage)
{
    const std::string strMissing = m_folder / "missing";
    const CliResult result = RunCli({"encrypt", strMissing, m_folder / "out"}, "pw");
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strErr, "zeltacrypt-cli: " + strMissing + ": the source file does not exist\n");
    EXPECT_TRUE(result.strOut.empty());
}

// A wrong password is refused and no destination is created; with --force the job runs anyway, and
// only the output's size is checked, not its contents.
TEST_F(CliJob, OtherSettingsThanRecordedAreRefusedUnlessForced)
{
    ASSERT_EQ(RunCli({"encrypt", "-q", m_folder / "plain", m_folder / "enc"}, "right").nExit, 0);
    const CliResult refused = RunCli({"decrypt", "-q", m_folder / "enc", m_folder / "out"}, "wrong");
    EXPECT_EQ(refused.nExit, 1);
    EXPECT_EQ(refused.strErr, "zeltacrypt-cli: " + m_folder / "enc" +
                                  ": the source file was encrypted with another password, type or method\n");
    EXPECT_FALSE(PathExists(m_folder / "out"));
    EXPECT_EQ(RunCli({"decrypt", "-q", "--force", m_folder / "enc", m_folder / "out"}, "wrong").nExit, 0);
    EXPECT_EQ(ReadFile(m_folder / "out").size(), 5000u);
}

// Every write to /dev/full fails with ENOSPC, and the message ends with the system's text for that
// error.
TEST_F(CliJob, WriteFailureExitsWithOne)
{
    const CliResult result = RunCli({"encrypt", m_folder / "plain", "/dev/full"}, "pw");
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strErr,
              "zeltacrypt-cli: /dev/full: writing the destination file failed: " + SystemReason(ENOSPC) + "\n");
}

// With neither the variable nor -p the refusal names the variable, and a -p file that does not
// exist is refused too; in both cases no destination appears.
TEST_F(CliJob, WithoutAnyPasswordSourceNothingIsWritten)
{
    const CliResult result = RunCli({"encrypt", m_folder / "plain", m_folder / "out"});
    EXPECT_EQ(result.nExit, 1);
    EXPECT_NE(result.strErr.find("ZELTACRYPT_PASSWORD"), std::string::npos);
    EXPECT_FALSE(PathExists(m_folder / "out"));
    const CliResult missingFile = RunCli({"encrypt", "-p", m_folder / "nofile", m_folder / "plain", m_folder / "out"});
    EXPECT_EQ(missingFile.nExit, 1);
    EXPECT_FALSE(PathExists(m_folder / "out"));
}

// Every password used for the stored vectors contains "zelta-vector", so its absence from stdout
// shows that no password was printed.
TEST(CliInfo, TellsWhatTheTrailerRecordsButNeverThePassword)
{
    const CliResult result = RunCli({"info", Vector("m0-type12-40000.enc")});
    EXPECT_EQ(result.nExit, 0);
    for (const char* pszLine :
         {"recognised trailer", "small", "29 bytes", "40000 bytes", "Type 12", "method:         0"})
        EXPECT_NE(result.strOut.find(pszLine), std::string::npos) << pszLine << " in\n" << result.strOut;
    EXPECT_EQ(result.strOut.find("zelta-vector"), std::string::npos);
    EXPECT_TRUE(result.strErr.empty());
}

// A file without a trailer is reported with exit 0. A missing path and a folder are refused with
// exit 1, the folder with the system's text for EISDIR.
TEST(CliInfo, FileWithoutTrailerOrUnreadable)
{
    const CliResult plain = RunCli({"info", Vector("plain-100.bin")});
    EXPECT_EQ(plain.nExit, 0);
    EXPECT_NE(plain.strOut.find("no recognised trailer"), std::string::npos);
    const CliResult missing = RunCli({"info", "/no/such/file"});
    EXPECT_EQ(missing.nExit, 1);
    EXPECT_EQ(missing.strErr, "zeltacrypt-cli: /no/such/file: the source file does not exist\n");
    const CliResult folder = RunCli({"info", TestDataPath("vectors")});
    EXPECT_EQ(folder.nExit, 1);
    EXPECT_EQ(folder.strErr, "zeltacrypt-cli: " + TestDataPath("vectors") +
                                 ": the source file cannot be opened for reading: " + SystemReason(EISDIR) + "\n");
}

}  // namespace
