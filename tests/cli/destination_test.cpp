// Where the command line writes: a descriptor the shell set up (appending, a pipe,
// a deleted file) under its many names and "-", files it replaces (owner, mode),
// new files (mode), symbolic links (the system's rules for shared folders, loops),
// names that differ in letter case, and a FIFO that nobody reads yet. Rows that
// need root and a second user skip without them.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "files/file_io.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/job_test_support.h"

namespace {

// The size of the pattern written as the plain source. Decrypting runs must give back exactly
// these bytes.
constexpr size_t kPlainSize = 5000;
// Every run uses this password, so its output can be compared with the reference encryption made
// in SetUp.
const char kPassword[] = "destinations";

// The files lie in a stage that the user nobody can reach, for the rows that need him.
class DestinationTest : public testing::Test {
public:
    std::string Source() const { return m_folder / "plain"; }
    std::string Dest() const { return m_folder / "out"; }
    const Bytes& Expected() const { return m_expected; }
    const CTempFolder& Folder() const { return m_folder; }
    CSecondUserStage& Stage() { return m_stage; }

    // lstat reports a symbolic link itself rather than its target. A failed lstat records a test
    // failure and returns a zeroed struct.
    static struct stat StatusOf(const std::string& strPath)
    {
        struct stat status {};
        EXPECT_EQ(lstat(strPath.c_str(), &status), 0) << strPath;
        return status;
    }

protected:
    void SetUp() override
    {
        // A fixed umask of 022 makes the mode expectations independent of the caller's shell; for
        // example, 0640 & ~0022 stays 0640. TearDown restores the old mask.
        m_nOldMask = umask(022);
        WriteFile(Source(), PatternBytes(kPlainSize));
        chmod(Source().c_str(), 0644);
        // The reference encryption of the plain source; every encrypting row must produce these
        // same bytes.
        const CliResult reference = RunCli({"encrypt", "-q", Source(), m_folder / "reference"}, kPassword);
        ASSERT_EQ(reference.nExit, 0) << reference.strErr;
        m_expected = ReadFile(m_folder / "reference");
        // Deleted, so the checks on the folder's entries see only what each test creates.
        unlink((m_folder / "reference").c_str());
    }
    void TearDown() override { umask(m_nOldMask); }

    // Declared before m_folder, which is a reference into it; members are initialized in
    // declaration order, so reversing the two would bind m_folder before m_stage exists.
    CSecondUserStage m_stage;
    const CTempFolder& m_folder = m_stage.Work();
    Bytes m_expected;
    mode_t m_nOldMask = 022;
};

// Standard output as the shell sets it up.
enum class Stdout { AppendToFile, Pipe, TruncatedFile, DeletedFile };

struct DescriptorRow {
    const char* pszName;
    const char* pszDest;  // "link" stands for a symbolic link to /dev/stdout
    // With Pipe, no descriptor is handed to the run, and the output is read from result.strOut.
    Stdout stdoutKind;
    bool bDecrypt;
};

class DescriptorDestination : public DestinationTest, public testing::WithParamInterface<DescriptorRow> {};

TEST_P(DescriptorDestination, IsWrittenThroughTheDescriptorNeverReplaced)
{
    const DescriptorRow& row = GetParam();
    // The file starts with this line, so appending and truncating give visibly different contents.
    const Bytes earlier = {'l', 'o', 'g', '\n'};
    const std::string strLog = m_folder / "log.txt";
    WriteFile(strLog, earlier);
    int nStdout = -1;
    if (row.stdoutKind != Stdout::Pipe) {
        // Read back through the descriptor when the file has no name left.
        const int nFlags = row.stdoutKind == Stdout::AppendToFile  ? O_WRONLY | O_APPEND
                           : row.stdoutKind == Stdout::DeletedFile ? O_RDWR | O_TRUNC
                                                                   : O_WRONLY | O_TRUNC;
        nStdout = open(strLog.c_str(), nFlags | O_CLOEXEC);
        ASSERT_GE(nStdout, 0);
    }
    if (row.stdoutKind == Stdout::DeletedFile)
        unlink(strLog.c_str());
    std::string strDest = row.pszDest;
    if (strDest == "link") {
        // This link points at /dev/stdout, so the destination is a name that resolves to the
        // descriptor only through the link.
        ASSERT_EQ(symlink("/dev/stdout", (m_folder / "link").c_str()), 0);
        strDest = m_folder / "link";
    }
    std::string strSource = Source();
    Bytes expected = Expected();
    if (row.bDecrypt) {
        // Decrypting rows read the reference encryption and must write the plain pattern.
        strSource = m_folder / "enc";
        WriteFile(strSource, Expected());
        expected = PatternBytes(kPlainSize);
    }

    CliRun run;
    run.args = {row.bDecrypt ? "decrypt" : "encrypt", strSource, strDest};
    run.pszPassword = kPassword;
    run.nStdout = nStdout;
    const CliResult result = RunCli(run);
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    // This run has no -q, so "Done." must still appear on stderr and never mix into the output
    // bytes.
    EXPECT_EQ(result.strErr, "zeltacrypt-cli: Done.\n") << "messages stay on stderr";

    switch (row.stdoutKind) {
    case Stdout::Pipe: EXPECT_EQ(Bytes(result.strOut.begin(), result.strOut.end()), expected); break;
    case Stdout::AppendToFile: EXPECT_EQ(ReadFile(strLog), Concat(earlier, expected)); break;
    case Stdout::TruncatedFile: EXPECT_EQ(ReadFile(strLog), expected); break;
    case Stdout::DeletedFile: {
        // The buffer is one byte larger than expected, so pread returning exactly expected.size()
        // also proves that nothing more was written.
        Bytes written(expected.size() + 1);
        EXPECT_EQ(pread(nStdout, written.data(), written.size(), 0), static_cast<ssize_t>(expected.size()));
        written.resize(expected.size());
        EXPECT_EQ(written, expected) << "the output went to the open file";
        break;
    }
    }
    if (nStdout >= 0)
        close(nStdout);
    // Any other entry, such as "out" or a temporary file, would mean the program wrote by name
    // instead of through the descriptor.
    for (const std::string& strName : m_folder.Entries()) {
        EXPECT_TRUE(strName == "plain" || strName == "log.txt" || strName == "link" || strName == "enc")
            << "a file appeared: " << strName;
    }
}

// "-", /dev/stdout, /dev/fd/1, /proc/self/fd/1 and a link to /dev/stdout must all be written
// through descriptor 1, including when its file was truncated, is a pipe or has been deleted.
const DescriptorRow kDescriptorRows[] = {
    {"StdoutAppended", "/dev/stdout", Stdout::AppendToFile, false},
    {"StdoutIntoPipe", "/dev/stdout", Stdout::Pipe, false},
    {"DashIntoFile", "-", Stdout::TruncatedFile, false},
    {"DashDecryptingIntoPipe", "-", Stdout::Pipe, true},
    {"DevFdAppended", "/dev/fd/1", Stdout::AppendToFile, false},
    {"ProcSelfFdIntoPipe", "/proc/self/fd/1", Stdout::Pipe, false},
    {"DeletedFileBehindStdout", "/dev/stdout", Stdout::DeletedFile, false},
    {"LinkToStdoutAppended", "link", Stdout::AppendToFile, false},
};

INSTANTIATE_TEST_SUITE_P(Shell, DescriptorDestination, testing::ValuesIn(kDescriptorRows),
                         [](const testing::TestParamInfo<DescriptorRow>& param) { return param.param.pszName; });

// Files, links and names: each row prepares the folder and the run, then checks.
struct FileRow {
    const char* pszName;
    // When true, the row is skipped unless the test runs as root.
    bool bNeedsRoot;  // and the user nobody
    std::function<void(DestinationTest&, CliRun&)> prepare;
    std::function<void(const DestinationTest&, const CliResult&)> check;
};

class FileDestination : public DestinationTest, public testing::WithParamInterface<FileRow> {};

TEST_P(FileDestination, BehavesAsItsRowSays)
{
    const FileRow& row = GetParam();
    if (row.bNeedsRoot && geteuid() != 0)
        GTEST_SKIP() << "needs root, to act for the user nobody";
    CliRun run;
    run.args = {"encrypt", "-q", Source(), Dest()};
    run.pszPassword = kPassword;
    row.prepare(*this, run);
    const CliResult result = RunCli(run);
    row.check(*this, result);
    // Whatever the row does, the plain source must keep its contents; in the letter-case row this
    // proves "PLAIN" did not overwrite "plain".
    EXPECT_EQ(ReadFile(Source()), PatternBytes(kPlainSize));
}

// Checks for exit 1 and the system's wording for nError anywhere in stderr, so the path before it
// is not fixed.
void ExpectRefused(const CliResult& result, int nError)
{
    EXPECT_EQ(result.nExit, 1);
    EXPECT_NE(result.strErr.find(": the destination file cannot be created or written: " + SystemReason(nError)),
              std::string::npos)
        << result.strErr;
}

// A sticky folder that anyone may write, as /tmp, owned by nOwner.
std::string MakeSharedFolder(const DestinationTest& test, uid_t nOwner)
{
    const std::string strShared = test.Folder() / "shared";
    EXPECT_EQ(mkdir(strShared.c_str(), 0755), 0);
    EXPECT_EQ(chown(strShared.c_str(), nOwner, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(chmod(strShared.c_str(), 01777), 0);
    return strShared;
}

// A link in the shared folder to the file "victim" next to it, owned by nOwner.
void PlantLink(const DestinationTest& test, CliRun& run, uid_t nLinkOwner)
{
    // "victim" holds "keep", so a followed link shows up as changed contents.
    WriteFile(test.Folder() / "victim", {'k', 'e', 'e', 'p'});
    const std::string strLink = test.Folder() / "shared/out";
    // The target "../victim" is relative to the shared folder, so it resolves to the victim file
    // next to that folder.
    EXPECT_EQ(symlink("../victim", strLink.c_str()), 0);
    // lchown changes the owner of the link itself, not of the victim it points to.
    EXPECT_EQ(lchown(strLink.c_str(), nLinkOwner, static_cast<gid_t>(-1)), 0);
    run.args.back() = strLink;
}

const FileRow kFileRows[] = {
    {"SetuidFileOfAnotherUserKeepsItsOwnerNotSetuid", true,
     [](const DestinationTest& test, CliRun&) {
         WriteFile(test.Dest(), {1});
         EXPECT_EQ(chown(test.Dest().c_str(), NobodyUid(), NobodyGid()), 0);
         EXPECT_EQ(chmod(test.Dest().c_str(), 04755), 0);
     },
     [](const DestinationTest& test, const CliResult& result) {
         EXPECT_EQ(result.nExit, 0) << result.strErr;
         const struct stat status = DestinationTest::StatusOf(test.Dest());
         EXPECT_EQ(status.st_uid, NobodyUid());
         EXPECT_EQ(status.st_gid, NobodyGid());
         EXPECT_EQ(status.st_mode & 07777, 0755u);
         EXPECT_EQ(ReadFile(test.Dest()), test.Expected());
     }},
    {"FileReplacedByAnotherUserBecomesTheirsWithPermissionBitsOnly", true,
     [](DestinationTest& test, CliRun& run) {
         // The work folder is opened to everyone so that nobody can write there. The destination,
         // created by the test with mode 06777, is then replaced by a run prepared by
         // RunAsNobodyFromStage.
         EXPECT_EQ(chmod(test.Folder().Path().c_str(), 0777), 0);
         WriteFile(test.Dest(), {1});
         EXPECT_EQ(chmod(test.Dest().c_str(), 06777), 0);
         RunAsNobodyFromStage(test.Stage(), run);
     },
     [](const DestinationTest& test, const CliResult& result) {
         EXPECT_EQ(result.nExit, 0) << result.strErr;
         const struct stat status = DestinationTest::StatusOf(test.Dest());
         EXPECT_EQ(status.st_uid, NobodyUid());
         // Of 06777, only the permission bits 0777 survive, with owner nobody.
         EXPECT_EQ(status.st_mode & 07777, 0777u);
         EXPECT_EQ(ReadFile(test.Dest()), test.Expected());
     }},
    {"NewFileGrantsNoMoreThanItsPrivateSource", false,
     [](const DestinationTest& test, CliRun&) { EXPECT_EQ(chmod(test.Source().c_str(), 0600), 0); },
     [](const DestinationTest& test, const CliResult& result) {
         EXPECT_EQ(result.nExit, 0) << result.strErr;
         EXPECT_EQ(DestinationTest::StatusOf(test.Dest()).st_mode & 07777, 0600u);
         chmod(test.Source().c_str(), 0644);
     }},
    {"NewPlainFileGrantsNoMoreThanItsPrivateEncryptedSource", false,
     [](const DestinationTest& test, CliRun& run) {
         WriteFile(test.Folder() / "enc", test.Expected());
         EXPECT_EQ(chmod((test.Folder() / "enc").c_str(), 0640), 0);
         run.args = {"decrypt", "-q", test.Folder() / "enc", test.Dest()};
     },
     [](const DestinationTest& test, const CliResult& result) {
         EXPECT_EQ(result.nExit, 0) << result.strErr;
         // 0640 from the encrypted source, masked by the 022 umask from SetUp, leaves 0640.
         EXPECT_EQ(DestinationTest::StatusOf(test.Dest()).st_mode & 07777, 0640u & ~0022u);
         EXPECT_EQ(ReadFile(test.Dest()), PatternBytes(kPlainSize));
     }},
    {"LinkOfAnotherUserInSharedFolderIsNotFollowed", true,
     [](const DestinationTest& test, CliRun& run) {
         // The folder belongs to root but the link to nobody, and this link must not be followed:
         // the run fails with EACCES, the victim still reads "keep", and the link is left as a
         // link.
         MakeSharedFolder(test, 0);
         PlantLink(test, run, NobodyUid());
     },
     [](const DestinationTest& test, const CliResult& result) {
         ExpectRefused(result, EACCES);
         EXPECT_EQ(ReadFile(test.Folder() / "victim"), (Bytes{'k', 'e', 'e', 'p'}));
         EXPECT_TRUE(S_ISLNK(DestinationTest::StatusOf(test.Folder() / "shared/out").st_mode));
     }},
    {"LinkOfTheSharedFoldersOwnerIsFollowed", true,
     [](const DestinationTest& test, CliRun& run) {
         // When the link's owner also owns the shared folder, the link is followed and the victim
         // receives the output.
         MakeSharedFolder(test, NobodyUid());
         PlantLink(test, run, NobodyUid());
     },
     [](const DestinationTest& test, const CliResult& result) {
         EXPECT_EQ(result.nExit, 0) << result.strErr;
         EXPECT_EQ(ReadFile(test.Folder() / "victim"), test.Expected());
     }},
    {"OwnLinkInSharedFolderIsFollowed", false,
     [](const DestinationTest& test, CliRun& run) {
         // Both the folder and the link belong to the caller, so this row runs without root and
         // the link is followed.
         MakeSharedFolder(test, geteuid());
         PlantLink(test, run, geteuid());
     },
     [](const DestinationTest& test, const CliResult& result) {
         EXPECT_EQ(result.nExit, 0) << result.strErr;
         EXPECT_EQ(ReadFile(test.Folder() / "victim"), test.Expected());
     }},
    {"FileOfAnotherUserInSharedFolderIsNotReplaced", true,
     [](const DestinationTest& test, CliRun& run) {
         const std::string strPlanted = MakeSharedFolder(test, 0) + "/out";
         WriteFile(strPlanted, {'k', 'e', 'e', 'p'});
         EXPECT_EQ(chown(strPlanted.c_str(), NobodyUid(), NobodyGid()), 0);
         // The planted file is writable by anyone, yet because nobody owns it inside root's shared
         // folder it must be refused and keep "keep".
         EXPECT_EQ(chmod(strPlanted.c_str(), 0666), 0);
         run.args.back() = strPlanted;
     },
     [](const DestinationTest& test, const CliResult& result) {
         ExpectRefused(result, EACCES);
         EXPECT_EQ(ReadFile(test.Folder() / "shared/out"), (Bytes{'k', 'e', 'e', 'p'}));
     }},
    {"LinkLoopIsRefused", false,
     [](const DestinationTest& test, CliRun& run) {
         // l1 and l2 point at each other, so resolving either fails with ELOOP. The entries show
         // that nothing was created next to them.
         EXPECT_EQ(symlink("l2", (test.Folder() / "l1").c_str()), 0);
         EXPECT_EQ(symlink("l1", (test.Folder() / "l2").c_str()), 0);
         run.args.back() = test.Folder() / "l1";
     },
     [](const DestinationTest& test, const CliResult& result) {
         ExpectRefused(result, ELOOP);
         EXPECT_TRUE(S_ISLNK(DestinationTest::StatusOf(test.Folder() / "l1").st_mode));
         EXPECT_EQ(test.Folder().Entries(), (std::vector<std::string>{"l1", "l2", "plain"}));
     }},
    {"LinkToItselfIsRefused", false,
     [](const DestinationTest& test, CliRun& run) {
         // A link named "self" whose target is "self" itself; it too gives ELOOP and stays a link.
         EXPECT_EQ(symlink("self", (test.Folder() / "self").c_str()), 0);
         run.args.back() = test.Folder() / "self";
     },
     [](const DestinationTest& test, const CliResult& result) {
         ExpectRefused(result, ELOOP);
         EXPECT_TRUE(S_ISLNK(DestinationTest::StatusOf(test.Folder() / "self").st_mode));
     }},
    {"NameDifferingInCaseIsAnotherFile", false,
     [](const DestinationTest& test, CliRun& run) { run.args.back() = test.Folder() / "PLAIN"; },
     [](const DestinationTest& test, const CliResult& result) {
         EXPECT_EQ(result.nExit, 0) << result.strErr;
         EXPECT_EQ(ReadFile(test.Folder() / "PLAIN"), test.Expected());
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, FileDestination, testing::ValuesIn(kFileRows),
                         [](const testing::TestParamInfo<FileRow>& param) { return param.param.pszName; });

// A FIFO is written in place, as a stream: one that another user left in a shared
// folder would hand them the output (an encrypted one's trailer holds the
// password), so it is refused before it is even opened, and a batch told to
// replace what exists refuses it too. Anywhere else, or the caller's own, a FIFO
// is written as ever.
struct FifoRow {
    const char* pszName;
    // When true, the row is skipped unless the test runs as root.
    bool bOthers;  // the FIFO belongs to nobody (needs root), else to the caller
    bool bShared;  // in a sticky folder that anyone may write, else in one only its owner may
    bool bBatch;   // encrypt --force-overwrite --to-dir, else a single job
    bool bRefused;
};

class FifoDestination : public DestinationTest, public testing::WithParamInterface<FifoRow> {};

// Everything in the FIFO now, without waiting for a writer.
Bytes Drain(int nReader)
{
    Bytes bytes;
    unsigned char abBuffer[4096];
    ssize_t nRead = 0;
    while ((nRead = read(nReader, abBuffer, sizeof abBuffer)) > 0)
        bytes.insert(bytes.end(), abBuffer, abBuffer + nRead);
    return bytes;
}

TEST_P(FifoDestination, IsRefusedOnlyWhenAnotherUserLeftItInASharedFolder)
{
    const FifoRow& row = GetParam();
    if (row.bOthers && geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the FIFO to the user nobody";
    const std::string strFolder = m_folder / "folder";
    ASSERT_EQ(mkdir(strFolder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(strFolder.c_str(), row.bShared ? 01777 : 0755), 0);
    // A batch with -d writes into the folder under the source's name plus ".enc", so the FIFO is
    // placed under that name to be its destination.
    const std::string strFifo = strFolder + (row.bBatch ? "/plain.enc" : "/out");
    ASSERT_EQ(mkfifo(strFifo.c_str(), 0666), 0);
    if (row.bOthers) {
        ASSERT_EQ(chown(strFifo.c_str(), NobodyUid(), NobodyGid()), 0);
    }
    // The output is far smaller than a pipe holds: it waits there until read.
    const int nReader = open(strFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(nReader, 0);

    CliRun run;
    run.args = row.bBatch ? std::vector<std::string>{"encrypt", "-q", "--force-overwrite", "-d", strFolder, Source()}
                          : std::vector<std::string>{"encrypt", "-q", Source(), strFifo};
    run.pszPassword = kPassword;
    const CliResult result = RunCli(run);
    const Bytes received = Drain(nReader);
    close(nReader);

    if (row.bRefused) {
        EXPECT_EQ(result.nExit, 1);
        EXPECT_NE(result.strErr.find(strFifo + ": the destination is a FIFO, socket or device that another user left "
                                               "in a shared folder: nothing was written to it"),
                  std::string::npos)
            << result.strErr;
        // A refused FIFO must receive nothing at all, not even a partial output.
        EXPECT_EQ(received, Bytes{}) << "the FIFO was written";
    } else {
        EXPECT_EQ(result.nExit, 0) << result.strErr;
        EXPECT_EQ(received, Expected());
    }
    // In every row the FIFO must still be a FIFO, never replaced by a regular file.
    EXPECT_TRUE(S_ISFIFO(StatusOf(strFifo).st_mode));
}

// Only a FIFO owned by nobody in a sticky folder anyone may write is refused, for a single job and
// for a forced batch alike. The same FIFO in a private folder, or the caller's own FIFO in a
// shared one, is written.
const FifoRow kFifoRows[] = {
    {"OthersInSharedFolderIsRefused", true, true, false, true},
    {"OthersInSharedFolderIsRefusedByABatchForcedToReplace", true, true, true, true},
    {"OthersInPrivateFolderIsWritten", true, false, false, false},
    {"OwnInSharedFolderIsWritten", false, true, false, false},
};

INSTANTIATE_TEST_SUITE_P(Fifos, FifoDestination, testing::ValuesIn(kFifoRows),
                         [](const testing::TestParamInfo<FifoRow>& param) { return param.param.pszName; });

// An ordinary open would wait for a reader without a word: the program says it waits.
TEST_F(DestinationTest, FifoWithoutReaderIsAnnouncedThenWritten)
{
    const std::string strFifo = m_folder / "fifo";
    ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
    CliRun run;
    run.args = {"encrypt", "-q", Source(), strFifo};
    run.pszPassword = kPassword;
    // The process runs in the background, so the test can watch its stderr while its open of the
    // FIFO waits for a reader.
    CCliProcess process(run);
    ASSERT_TRUE(process.WaitForErrorText("waiting for a program to read")) << "no word of the wait";
    // Opening the FIFO here to read ends the program's wait, and ReadFile reads on until the
    // program closes its end.
    const Bytes received = ReadFile(strFifo);
    const CliResult result = process.Wait();
    EXPECT_EQ(result.nExit, 0);
    // The notice about waiting is printed even with -q, and it is the only line on stderr.
    EXPECT_EQ(result.strErr,
              "zeltacrypt-cli: " + strFifo + ": waiting for a program to read from this FIFO (Ctrl-C stops)\n");
    EXPECT_EQ(received, Expected());
}

}  // namespace
