// Several sources in one call (--to-dir): each a job of its own, a failure
// named without stopping the others, existing destinations kept unless told,
// and the names each source gets.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/cli/cli_runner.h"
#include "tests/support/job_test_support.h"

namespace {

const char kPassword[] = "batch";

size_t Count(const std::string& strText, const std::string& strPart)
{
    size_t nCount = 0;
    for (size_t nAt = strText.find(strPart); nAt != std::string::npos; nAt = strText.find(strPart, nAt + 1))
        ++nCount;
    return nCount;
}

class Batch : public testing::Test {
protected:
    void SetUp() override
    {
        mkdir((m_folder / "in").c_str(), 0755);
        mkdir((m_folder / "out").c_str(), 0755);
    }

    std::string In(const std::string& strName) const { return m_folder / ("in/" + strName); }
    std::string Out(const std::string& strName) const { return m_folder / ("out/" + strName); }

    // Plain file strName (its bytes from nSeed), encrypted into in/strName.enc.
    void MakeEncrypted(const std::string& strName, uint32_t nSeed, const char* pszPassword, const char* pszType)
    {
        WriteFile(m_folder / strName, PatternBytes(3000, nSeed));
        ASSERT_EQ(
            RunCli({"encrypt", "-q", "-m", "2", "-t", pszType, m_folder / strName, In(strName + ".enc")}, pszPassword)
                .nExit,
            0);
    }

    CliResult Decrypt(std::vector<std::string> options)
    {
        std::vector<std::string> args{"decrypt", "-d", m_folder / "out"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {In("a.txt.enc"), In("b.txt.enc"), In("c.txt.enc")});
        return RunCli(args, kPassword);
    }

    CTempFolder m_folder;
};

// b was encrypted with another password: it is refused by name, a and c are
// done with the types their trailers record, and the call fails.
TEST_F(Batch, OneFailureIsNamedAndTheOthersAreDone)
{
    MakeEncrypted("a.txt", 1, kPassword, "4");
    MakeEncrypted("b.txt", 2, "another", "5");
    MakeEncrypted("c.txt", 3, kPassword, "6");

    const CliResult first = Decrypt({});
    EXPECT_EQ(first.nExit, 1);
    EXPECT_EQ(ReadFile(Out("a.txt")), PatternBytes(3000, 1));
    EXPECT_EQ(ReadFile(Out("c.txt")), PatternBytes(3000, 3));
    EXPECT_FALSE(PathExists(Out("b.txt")));
    EXPECT_NE(first.strErr.find(In("b.txt.enc") + ": the source file was encrypted with another password"),
              std::string::npos)
        << first.strErr;
    EXPECT_NE(first.strErr.find(In("a.txt.enc") + " -> " + Out("a.txt") + ": done\n"), std::string::npos)
        << first.strErr;
    EXPECT_EQ(first.strErr.substr(first.strErr.rfind("zeltacrypt-cli: ")), "zeltacrypt-cli: 2 done, 1 failed\n");

    // Done again: what is there now stays, each named, and the option that would replace them is told.
    WriteFile(Out("a.txt"), {'m', 'i', 'n', 'e'});
    const CliResult again = Decrypt({"-q"});
    EXPECT_EQ(again.nExit, 1);
    EXPECT_EQ(ReadFile(Out("a.txt")), (Bytes{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(ReadFile(Out("c.txt")), PatternBytes(3000, 3));
    EXPECT_NE(again.strErr.find(Out("a.txt") + ": the destination file exists already and is kept as it is\n"),
              std::string::npos)
        << again.strErr;
    EXPECT_NE(again.strErr.find("0 done, 3 failed (destinations that exist were kept: --force-overwrite"),
              std::string::npos)
        << again.strErr;
    EXPECT_EQ(m_folder.Entries(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "in", "out"}));

    const CliResult forced = Decrypt({"-q", "--force-overwrite"});
    EXPECT_EQ(forced.nExit, 1) << "b still fails";
    EXPECT_EQ(ReadFile(Out("a.txt")), PatternBytes(3000, 1));
}

// Names and conflicts: two sources of one name, a destination that is another
// source, endings in other letter cases, names without the ending.
TEST_F(Batch, NamesAndConflicts)
{
    mkdir((m_folder / "in/sub").c_str(), 0755);
    for (const char* pszName : {"in/r.ENC", "in/notes", "in/.enc", "in/sub/notes"})
        WriteFile(m_folder / pszName, PatternBytes(100));
    // Plain files, so decrypting them needs --force and settings of a length-keeping method.
    const CliResult decrypted = RunCli({"decrypt", "-q", "--force", "-m", "0", "-d", m_folder / "out", In("r.ENC"),
                                        In("notes"), In(".enc"), In("sub/notes")},
                                       kPassword);
    EXPECT_EQ(decrypted.nExit, 1);
    EXPECT_NE(decrypted.strErr.find(In("sub/notes") + ": an earlier source of this call has the same destination"),
              std::string::npos)
        << decrypted.strErr;
    EXPECT_EQ(Count(decrypted.strErr, "\n"), 2u) << "the one refusal and the summary:\n" << decrypted.strErr;
    EXPECT_EQ(FolderEntries(m_folder / "out"), (std::vector<std::string>{".enc.dec", "notes.dec", "r"}));

    // in/a goes to in/a.enc, which is a source of the call: never replaced, even when told to.
    WriteFile(In("a"), PatternBytes(10));
    WriteFile(In("a.enc"), PatternBytes(20));
    const CliResult encrypted =
        RunCli({"encrypt", "-q", "--force-overwrite", "-d", m_folder / "in", In("a"), In("a.enc")}, kPassword);
    EXPECT_EQ(encrypted.nExit, 1);
    EXPECT_NE(encrypted.strErr.find(In("a.enc") + ": the destination is one of the source files"), std::string::npos)
        << encrypted.strErr;
    EXPECT_EQ(ReadFile(In("a.enc")), PatternBytes(20));
    EXPECT_TRUE(PathExists(In("a.enc.enc")));
}

// The call opens its folder once: when the folder's owner swaps it for a link to a
// folder of their own while the first job waits for a reader of its FIFO, that job
// and the next still write into the folder opened at the start.
TEST_F(Batch, FolderSwappedDuringTheCallReceivesNothing)
{
    MakeEncrypted("a.txt", 1, kPassword, "4");
    MakeEncrypted("b.txt", 2, kPassword, "4");
    ASSERT_EQ(mkfifo(Out("a.txt").c_str(), 0600), 0);
    const std::string strTheirs = m_folder / "theirs";
    const std::string strAway = m_folder / "out.away";
    ASSERT_EQ(mkdir(strTheirs.c_str(), 0777), 0);

    CliRun run;
    run.args = {"decrypt", "--force-overwrite", "-d", m_folder / "out", In("a.txt.enc"), In("b.txt.enc")};
    run.pszPassword = kPassword;
    CCliProcess process(run);
    ASSERT_TRUE(process.WaitForErrorText("waiting for a program to read")) << "no word of the wait";
    ASSERT_EQ(rename((m_folder / "out").c_str(), strAway.c_str()), 0);
    ASSERT_EQ(symlink(strTheirs.c_str(), (m_folder / "out").c_str()), 0);
    const Bytes received = ReadFile(strAway + "/a.txt");
    const CliResult result = process.Wait();

    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(received, PatternBytes(3000, 1));
    EXPECT_EQ(ReadFile(strAway + "/b.txt"), PatternBytes(3000, 2));
    EXPECT_EQ(FolderEntries(strTheirs), std::vector<std::string>{}) << "their folder received an output";
}

// A folder that is not there is said before any password is asked for.
TEST_F(Batch, MissingFolderIsToldFirst)
{
    WriteFile(In("a"), PatternBytes(10));
    const CliResult result = RunCli({"encrypt", "-d", m_folder / "nowhere", In("a")});
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strErr, "zeltacrypt-cli: " + m_folder / "nowhere" +
                                 ": the destination folder cannot be used: No such file or directory\n");
}

}  // namespace
