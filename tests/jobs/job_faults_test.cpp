// Faults on the way: failed reads and writes, a source that ends early, a flush
// or rename that fails, an exception. None may leave a destination, a trailer or
// a completion message behind, and an earlier destination must survive intact.
// Also where and how the destination is written when all goes well.

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "files/destination_file.h"
#include "files/file_io.h"
#include "files/file_layer.h"
#include "res/message_ids.h"
#include "testkit/faulty_file_layer.h"
#include "tests/support/job_output.h"
#include "tests/support/job_test_support.h"

namespace {

// Also gives KeptDestination's source enough chunks for its callback at the second chunk read to
// run.
constexpr size_t kPlainSize = 70001;  // three chunks for every method
const char kPassword[] = "faults";

// Each value is one fault that Arm sets up on a CFaultyFileLayer.
enum class Fault {
    ReadFails,
    SourceEndsEarly,
    SourceShrinks,
    SourceGrows,
    WriteFails,
    ShortWriteThenFull,
    TrailerReadFails,
    SyncFails,
    LinkFails,
    RenameFails,
    NamedRenameFails,
    Throws
};

// nReason and file are checked against the errno and path of the first message the host receives.
struct FaultCase {
    const char* pszName;
    Fault fault;
    int nExpectedMessage;
    int nReason;   // errno of the message; 0: none
    JobFile file;  // the file the message names
};

// The expected message, errno and file for each fault. For example, Throws must end in
// MSG_JOB_BROKE_OFF with ENOMEM and no file named, and a failed rename names the destination with
// EXDEV.
const FaultCase kFaults[] = {
    {"ReadFails", Fault::ReadFails, MSG_READ_FAILED, EIO, JobFile::Source},
    // Ends without having become shorter: its size said more than it held.
    {"SourceEndsEarly", Fault::SourceEndsEarly, MSG_SOURCE_SIZE_UNTRUE, 0, JobFile::Source},
    {"SourceShrinks", Fault::SourceShrinks, MSG_SOURCE_SHRANK, 0, JobFile::Source},
    {"SourceGrows", Fault::SourceGrows, MSG_SOURCE_CHANGED, 0, JobFile::Source},
    {"WriteFails", Fault::WriteFails, MSG_WRITE_FAILED, ENOSPC, JobFile::Destination},
    {"ShortWriteThenFull", Fault::ShortWriteThenFull, MSG_WRITE_FAILED, ENOSPC, JobFile::Destination},
    {"TrailerReadFails", Fault::TrailerReadFails, MSG_READ_FAILED, EIO, JobFile::Source},
    {"SyncFails", Fault::SyncFails, MSG_WRITE_FAILED, EIO, JobFile::Destination},
    {"LinkFails", Fault::LinkFails, MSG_WRITE_FAILED, EMLINK, JobFile::Destination},
    {"RenameFails", Fault::RenameFails, MSG_WRITE_FAILED, EXDEV, JobFile::Destination},
    {"NamedRenameFails", Fault::NamedRenameFails, MSG_WRITE_FAILED, EXDEV, JobFile::Destination},
    {"Throws", Fault::Throws, MSG_JOB_BROKE_OFF, ENOMEM, JobFile::None},
};

// Changes the source file from outside while the job reads it.
void ChangeSourceAtSecondChunk(CFaultyFileLayer& layer, const std::string& strSource, bool bShrink)
{
    // The callback runs before each chunk read. At the second read, it shrinks the source to 40000
    // bytes or appends four, so the first chunk has already been read at the old size.
    layer.beforeChunkRead = [strSource, bShrink](int nChunkRead) {
        if (nChunkRead != 2)
            return;
        // Expects MSG_SOURCE_SHRANK.
        if (bShrink) {
            EXPECT_EQ(truncate(strSource.c_str(), 40000), 0);
            return;
        }
        // Appending "more" grows the file by four bytes; expects MSG_SOURCE_CHANGED.
        FILE* pFile = std::fopen(strSource.c_str(), "ab");
        ASSERT_NE(pFile, nullptr);
        std::fputs("more", pFile);
        std::fclose(pFile);
    };
}

void Arm(CFaultyFileLayer& layer, Fault fault, const std::string& strSource)
{
    switch (fault) {
    // The second chunk read fails with the layer's nReadError, which this row expects to be EIO.
    case Fault::ReadFails: layer.nFailChunkReadAt = 2; break;
    case Fault::SourceEndsEarly:
        layer.nFailChunkReadAt = 2;
        // An error of 0 makes the read end early without failing, so the job sees fewer bytes than
        // the size promised.
        layer.nReadError = 0;
        break;
    case Fault::SourceShrinks: ChangeSourceAtSecondChunk(layer, strSource, true); break;
    case Fault::SourceGrows: ChangeSourceAtSecondChunk(layer, strSource, false); break;
    // The output is smaller than one staged piece: it goes out in a single write.
    case Fault::WriteFails: layer.nFailWriteAt = 1; break;
    case Fault::ShortWriteThenFull:
        layer.nFailWriteAt = 1;
        // A short first write followed by ENOSPC on the retry: the job must not count the partial
        // write as success.
        layer.bShortWriteFirst = true;
        break;
    // The first read of any kind fails. When decrypting, that is the trailer lookup, before any
    // chunk.
    case Fault::TrailerReadFails: layer.nFailAnyReadAt = 1; break;
    case Fault::SyncFails: layer.nSyncError = EIO; break;
    case Fault::LinkFails: layer.nLinkError = EMLINK; break;
    case Fault::RenameFails: layer.nRenameError = EXDEV; break;
    case Fault::NamedRenameFails:
        layer.nRenameError = EXDEV;
        // Also denies unnamed files, so the named-part path meets the failing rename too.
        layer.bNoUnnamedFiles = true;
        break;
    case Fault::Throws:
        layer.nFailChunkReadAt = 2;
        // Throws at the second chunk read instead of returning an error.
        layer.bThrowOnRead = true;
        break;
    }
}

// Parameterised by fault, method number and direction.
class JobFault : public testing::TestWithParam<std::tuple<FaultCase, int32_t, Direction>> {
protected:
    void SetUp() override
    {
        const auto& [row, nMethod, direction] = GetParam();
        WriteFile(m_folder / "plain", PatternBytes(kPlainSize));
        m_strSource = m_folder / "plain";
        // When decrypting, the source is first encrypted with the same method, type 5 and
        // password, so the faulty run reads a valid input.
        if (direction == Direction::Decrypt) {
            CRecordingHost host;
            ASSERT_EQ(RunOneJob(MakeSettings(m_strSource, m_folder / "enc", kPassword, TypeIndex(5),
                                             MethodWithNumber(nMethod), Direction::Encrypt),
                                host),
                      JobOutcome::Done);
            m_strSource = m_folder / "enc";
        }
        // A snapshot of the source, for checking afterwards that the job did not change it.
        m_sourceBytes = ReadFile(m_strSource);
        // An earlier destination "old" with mode 0640, which every failed run must leave with the
        // same bytes and mode.
        WriteFile(Dest(), {'o', 'l', 'd'});
        chmod(Dest().c_str(), 0640);
    }

    std::string Dest() const { return m_folder / "out"; }

    CTempFolder m_folder;
    std::string m_strSource;
    Bytes m_sourceBytes;
};

TEST_P(JobFault, FailsWithItsMessageAndLeavesTheEarlierDestinationAsItWas)
{
    const auto& [row, nMethod, direction] = GetParam();
    CFaultyFileLayer layer;
    Arm(layer, row.fault, m_strSource);
    CRecordingHost host;
    EXPECT_EQ(
        RunOneJob(MakeSettings(m_strSource, Dest(), kPassword, TypeIndex(5), MethodWithNumber(nMethod), direction),
                  host, layer),
        JobOutcome::Failed);
    // Exactly one message, with no completion message after it.
    EXPECT_EQ(host.MessageIds(), std::vector<int>{row.nExpectedMessage});
    const CRecordingHost::Event* pMessage = host.FirstMessage();
    ASSERT_NE(pMessage, nullptr);
    EXPECT_EQ(pMessage->nError, row.nReason);
    // Turns the row's file into the path the message must name; None means an empty path.
    const std::string strFile = row.file == JobFile::Source        ? m_strSource
                                : row.file == JobFile::Destination ? Dest()
                                                                   : std::string();
    EXPECT_EQ(pMessage->strPath, strFile);

    EXPECT_EQ(ReadFile(Dest()), (Bytes{'o', 'l', 'd'}));
    struct stat status {};
    ASSERT_EQ(stat(Dest().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // The shrink and grow rows changed the source themselves, so only the other rows can compare
    // it.
    if (row.fault != Fault::SourceShrinks && row.fault != Fault::SourceGrows) {
        EXPECT_EQ(ReadFile(m_strSource), m_sourceBytes);
    }
    // Only the test's own files may remain: "plain" and "out", plus "enc" when decrypting.
    const std::vector<std::string> expected = direction == Direction::Encrypt
                                                  ? std::vector<std::string>{"out", "plain"}
                                                  : std::vector<std::string>{"enc", "out", "plain"};
    EXPECT_EQ(m_folder.Entries(), expected) << "no temporary file is left";
    // Progress must have been taken down by the end.
    EXPECT_FALSE(host.ShowsProgress());
}

std::string FaultName(const testing::TestParamInfo<std::tuple<FaultCase, int32_t, Direction>>& param)
{
    return std::string(std::get<0>(param.param).pszName) + "Method" + std::to_string(std::get<1>(param.param)) +
           (std::get<2>(param.param) == Direction::Encrypt ? "Encrypt" : "Decrypt");
}

// Every fault for every method and direction; encrypting reads no trailer.
std::vector<std::tuple<FaultCase, int32_t, Direction>> FaultRows()
{
    // 12 faults × 3 methods × 2 directions, minus the 3 encrypt rows for TrailerReadFails: 69
    // instances.
    std::vector<std::tuple<FaultCase, int32_t, Direction>> rows;
    for (const FaultCase& row : kFaults) {
        for (int32_t nMethod : {0, 1, 2}) {
            for (Direction direction : {Direction::Encrypt, Direction::Decrypt}) {
                // An encryption reads no trailer, so TrailerReadFails has no encrypt row.
                if (row.fault != Fault::TrailerReadFails || direction == Direction::Decrypt)
                    rows.emplace_back(row, nMethod, direction);
            }
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Faults, JobFault, testing::ValuesIn(FaultRows()), FaultName);

// A source of a single chunk is read by the job itself rather than ahead on a
// thread: its failed read and its early end fail the job all the same.
TEST(SingleChunkSource, ReadFailureAndEarlyEndFailTheJob)
{
    struct Case {
        int nReadError;
        int nMessage;
    };
    for (const Case& row : {Case{EIO, MSG_READ_FAILED}, Case{0, MSG_SOURCE_SIZE_UNTRUE}}) {
        for (int32_t nMethod : {0, 1}) {
            SCOPED_TRACE("method " + std::to_string(nMethod) + ", message " + std::to_string(row.nMessage));
            CTempFolder folder;
            WriteFile(folder / "plain", PatternBytes(1000));
            CFaultyFileLayer layer;
            // The very first chunk read fails, or ends early when the error is 0.
            layer.nFailChunkReadAt = 1;
            layer.nReadError = row.nReadError;
            CRecordingHost host;
            EXPECT_EQ(RunOneJob(MakeSettings(folder / "plain", folder / "out", kPassword, TypeIndex(5),
                                             MethodWithNumber(nMethod), Direction::Encrypt),
                                host, layer),
                      JobOutcome::Failed);
            EXPECT_EQ(host.MessageIds(), std::vector<int>{row.nMessage});
            // Exactly one chunk read: a 1000-byte source is read once and not ahead on another
            // thread.
            EXPECT_EQ(layer.nChunkReads, 1);
            // The failed job leaves no output and no temporary file.
            EXPECT_EQ(folder.Entries(), std::vector<std::string>{"plain"});
        }
    }
}

// The folder's sync makes the output's name durable: an I/O error there fails the
// job and takes a new name away again, but keeps an output that replaced a file,
// which is gone by then; a file system that cannot sync a folder (EINVAL) costs
// only that guarantee.
TEST(FolderSync, FailureFailsTheJobUnlessTheFileSystemCannotSyncFolders)
{
    struct Case {
        int nError;
        bool bReplacing;
        JobOutcome outcome;
        std::vector<int> messages;
        std::vector<std::string> entries;
    };
    // An EIO on a new name takes the output away, leaving only "plain". An EIO on a replacement
    // keeps "out". EINVAL finishes normally.
    const Case kCases[] = {
        {EIO, false, JobOutcome::Failed, {MSG_WRITE_FAILED}, {"plain"}},
        {EIO, true, JobOutcome::Failed, {MSG_WRITE_FAILED}, {"out", "plain"}},
        {EINVAL, false, JobOutcome::Done, {MSG_JOB_DONE}, {"out", "plain"}},
    };
    for (const Case& row : kCases) {
        for (bool bUnnamedFiles : {true, false}) {
            // strerrorname_np, a GNU extension, gives names such as "EIO" for the trace.
            SCOPED_TRACE(std::string(strerrorname_np(row.nError)) + (row.bReplacing ? ", replacing" : "") +
                         (bUnnamedFiles ? ", unnamed" : ", named part"));
            CTempFolder folder;
            WriteFile(folder / "plain", PatternBytes(1000));
            const Bytes earlier = PatternBytes(10, 9);
            // Only replacing cases start with an earlier "out".
            if (row.bReplacing)
                WriteFile(folder / "out", earlier);
            CFaultyFileLayer layer;
            layer.nFolderSyncError = row.nError;
            // Runs each case both with unnamed files and with a named part file.
            layer.bNoUnnamedFiles = !bUnnamedFiles;
            CRecordingHost host;
            EXPECT_EQ(RunOneJob(MakeSettings(folder / "plain", folder / "out", kPassword, TypeIndex(5),
                                             Method::BlockKeystream, Direction::Encrypt),
                                host, layer),
                      row.outcome);
            EXPECT_EQ(host.MessageIds(), row.messages);
            // A failed sync names the destination with EIO.
            if (row.outcome == JobOutcome::Failed) {
                EXPECT_EQ(host.FirstMessage()->nError, EIO);
                EXPECT_EQ(host.FirstMessage()->strPath, folder / "out");
            }
            EXPECT_EQ(folder.Entries(), row.entries);
            if (row.bReplacing) {
                // The replaced file must hold the new output, not the earlier 10 bytes.
                EXPECT_NE(ReadFile(folder / "out"), earlier) << "the output, whole, in place of the file it replaced";
            }
        }
    }
}

// A 1000-byte plain source. Encrypt writes it with type 2 and the given method; ExpectedOutput
// computes the bytes that run must produce.
class Destination : public testing::Test {
protected:
    void SetUp() override { WriteFile(Source(), PatternBytes(1000)); }

    std::string Source() const { return m_folder / "plain"; }

    JobOutcome Encrypt(const std::string& strDest, CRecordingHost& host, int32_t nMethod = 0)
    {
        return RunOneJob(
            MakeSettings(Source(), strDest, kPassword, TypeIndex(2), MethodWithNumber(nMethod), Direction::Encrypt),
            host);
    }

    Bytes ExpectedOutput(int32_t nMethod = 0)
    {
        return EncryptedBytes(ReadFile(Source()), kPassword, TypeIndex(2), MethodWithNumber(nMethod));
    }

    CTempFolder m_folder;
};

TEST_F(Destination, FullDeviceFailsTheWrite)
{
    CRecordingHost host;
    // Writes to /dev/full fail with ENOSPC. The last event must still be Ended, so the host sees
    // the job close.
    EXPECT_EQ(Encrypt("/dev/full", host), JobOutcome::Failed);
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_WRITE_FAILED});
    EXPECT_EQ(host.Events().back().kind, CRecordingHost::Kind::Ended);
}

TEST_F(Destination, NullDeviceIsWrittenInPlace)
{
    CRecordingHost host;
    // A device destination is written directly and reports completion like a file.
    EXPECT_EQ(Encrypt("/dev/null", host), JobOutcome::Done);
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_JOB_DONE});
}

// A stream gets the same bytes as a file, trailer included.
TEST_F(Destination, FifoReceivesTheWholeOutput)
{
    const std::string strFifo = m_folder / "fifo";
    ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
    for (int32_t nMethod : {0, 2}) {
        const Bytes expected = ExpectedOutput(nMethod);
        Bytes received;
        // The reader's open waits until the job opens the FIFO for writing, then reads until the
        // job closes it.
        std::thread reader([&] { received = ReadFile(strFifo); });
        CRecordingHost host;
        EXPECT_EQ(Encrypt(strFifo, host, nMethod), JobOutcome::Done);
        // Joins only after the job, so the reader has seen the end of the stream.
        reader.join();
        EXPECT_EQ(received, expected);
    }
}

// The source's read and write bits, less the umask: a private file's output stays private.
TEST_F(Destination, NewFileGrantsNoMoreThanItsSource)
{
    // The source's 0660, less a 022 umask, gives 0640. The job may grant no more than that.
    chmod(Source().c_str(), 0660);
    const mode_t nOldMask = umask(022);
    CRecordingHost host;
    EXPECT_EQ(Encrypt(m_folder / "new", host), JobOutcome::Done);
    // Restores the umask before the assertions, so a failure does not change it for later tests.
    umask(nOldMask);
    struct stat status {};
    ASSERT_EQ(stat((m_folder / "new").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// The window cannot say that it waits, and could not be stopped in a blocking open.
TEST_F(Destination, FifoWithoutReaderIsRefusedWhenTheHostCannotWait)
{
    const std::string strFifo = m_folder / "fifo";
    ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
    CRecordingHost host;
    // A host that cannot wait must have a FIFO without a reader refused, not block in open.
    host.m_bWaitForReader = false;
    EXPECT_EQ(Encrypt(strFifo, host), JobOutcome::Failed);
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_FIFO_WITHOUT_READER});
    EXPECT_EQ(host.FirstMessage()->strPath, strFifo);
}

TEST_F(Destination, ReplacedFileKeepsItsMode)
{
    // An existing 0600 file. Its output must keep 0600 rather than take the source's mode.
    WriteFile(m_folder / "private", {1});
    chmod((m_folder / "private").c_str(), 0600);
    CRecordingHost host;
    EXPECT_EQ(Encrypt(m_folder / "private", host), JobOutcome::Done);
    struct stat status {};
    ASSERT_EQ(stat((m_folder / "private").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadFile(m_folder / "private"), ExpectedOutput());
}

TEST_F(Destination, SymbolicLinkHasItsTargetReplaced)
{
    mkdir((m_folder / "elsewhere").c_str(), 0755);
    WriteFile(m_folder / "elsewhere/target", {1});
    ASSERT_EQ(symlink("elsewhere/target", (m_folder / "link").c_str()), 0);
    // A link to a file that does not exist yet, "nowhere", relative to the folder.
    ASSERT_EQ(symlink("nowhere", (m_folder / "dangling").c_str()), 0);
    CRecordingHost host;
    EXPECT_EQ(Encrypt(m_folder / "link", host), JobOutcome::Done);
    // The host is reused, so its events from both runs accumulate.
    EXPECT_EQ(Encrypt(m_folder / "dangling", host), JobOutcome::Done);
    struct stat status {};
    // lstat sees the link itself, which must still be a link and not a regular file put in its
    // place.
    ASSERT_EQ(lstat((m_folder / "link").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(ReadFile(m_folder / "elsewhere/target"), ExpectedOutput());
    // A dangling link is followed too: its missing target is created with the output.
    EXPECT_EQ(ReadFile(m_folder / "nowhere"), ExpectedOutput());
    // Only the links, their targets, "elsewhere" and the source remain: no temporary files.
    EXPECT_EQ(m_folder.Entries(), (std::vector<std::string>{"dangling", "elsewhere", "link", "nowhere", "plain"}));
}

TEST_F(Destination, ReadOnlyFileIsNotReplaced)
{
    // Root can open a 0444 file for writing, so the refusal cannot be observed.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    WriteFile(m_folder / "locked", {1});
    chmod((m_folder / "locked").c_str(), 0444);
    CRecordingHost host;
    EXPECT_EQ(Encrypt(m_folder / "locked", host), JobOutcome::Failed);
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_DEST_UNCREATABLE});
    // The locked file keeps its single byte.
    EXPECT_EQ(ReadFile(m_folder / "locked"), Bytes{1});
}

}  // namespace

namespace {

// What stands at a destination that the job was told to keep.
enum class AtDestination { File, DanglingLink, FileMadeMeanwhile, BothWaysOfNaming };

// A file put in place is written in whole staged pieces, whatever sizes its
// writer hands over: pieces across the stage's edges and its growth lose no byte,
// and the kernel sees one write per stage plus the rest at the commit.
TEST(StagedDestination, PiecesOfAnySizeArriveWholeInStageSizedWrites)
{
    CTempFolder folder;
    const size_t kStage = CDestinationFile::kStageSize;
    // Two full stages and 12345 bytes more, so the last stage is only part full.
    const Bytes output = PatternBytes(2 * kStage + 12345);
    CFaultyFileLayer layer;
    CDestinationFile file(layer);
    ASSERT_EQ(file.Open(folder / "out", 0600), 0);
    // Piece sizes around page and stage edges, cycled in this order until the output is used up.
    const size_t anPieces[] = {1, 4095, 4097, 32767, 32768, kStage - 1, 3, kStage + 7};
    size_t nDone = 0;
    for (size_t k = 0; nDone < output.size(); k = (k + 1) % std::size(anPieces)) {
        // The last piece is cut to what remains of the output.
        const size_t nPiece = std::min(anPieces[k], output.size() - nDone);
        ASSERT_EQ(file.Write(output.data() + nDone, nPiece), 0);
        nDone += nPiece;
    }
    // After all pieces, two full stages have gone out in two writes; the 12345 left are still
    // held.
    EXPECT_EQ(layer.nWrites, 2);
    ASSERT_EQ(file.Commit(), 0);
    // The commit writes the held rest in a single third write.
    EXPECT_EQ(layer.nWrites, 3);
    EXPECT_EQ(ReadFile(folder / "out"), output);
}

class KeptDestination : public testing::TestWithParam<AtDestination> {
protected:
    CTempFolder m_folder;
};

// Whatever is there stays as it is, a file made there while the job runs too,
// and the job's own output goes: nothing but the source and what was there.
TEST_P(KeptDestination, IsNeitherReplacedNorFollowed)
{
    const AtDestination at = GetParam();
    const std::string strSource = m_folder / "plain";
    const std::string strDest = m_folder / "dest";
    WriteFile(strSource, PatternBytes(kPlainSize));
    CFaultyFileLayer layer;
    // BothWaysOfNaming is FileMadeMeanwhile, but without unnamed files, so the job's named part
    // must not displace the new file either.
    layer.bNoUnnamedFiles = at == AtDestination::BothWaysOfNaming;
    if (at == AtDestination::File)
        WriteFile(strDest, {7});
    if (at == AtDestination::DanglingLink) {
        ASSERT_EQ(symlink("elsewhere", strDest.c_str()), 0);
    }
    // The file appears while the job reads its second chunk, after the job's earlier look found
    // the destination absent.
    if (at == AtDestination::FileMadeMeanwhile || at == AtDestination::BothWaysOfNaming)
        layer.beforeChunkRead = [&](int nChunkRead) {
            if (nChunkRead == 2)
                WriteFile(strDest, {7});
        };

    JobSettings settings =
        MakeSettings(strSource, strDest, kPassword, TypeIndex(2), Method::BlockKeystream, Direction::Encrypt);
    // Keep an existing destination instead of replacing it.
    settings.bKeepExisting = true;
    CRecordingHost host;
    // A destination present at the start is refused before the job begins. One that appears during
    // the run fails the job.
    const bool bBeforeStart = at == AtDestination::File || at == AtDestination::DanglingLink;
    EXPECT_EQ(RunOneJob(settings, host, layer), bBeforeStart ? JobOutcome::Refused : JobOutcome::Failed);
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_DEST_EXISTS});
    EXPECT_EQ(host.FirstMessage()->strPath, strDest);
    // Only "dest" and the source remain: the job's output, named or not, is gone.
    EXPECT_EQ(m_folder.Entries(), (std::vector<std::string>{"dest", "plain"}));
    if (at == AtDestination::DanglingLink) {
        // The dangling link was not followed, so its target "elsewhere" was never created.
        EXPECT_FALSE(PathExists(m_folder / "elsewhere"));
    } else {
        EXPECT_EQ(ReadFile(strDest), Bytes{7});
    }
}

INSTANTIATE_TEST_SUITE_P(Destinations, KeptDestination,
                         testing::Values(AtDestination::File, AtDestination::DanglingLink,
                                         AtDestination::FileMadeMeanwhile, AtDestination::BothWaysOfNaming));

// When nothing is at the destination, bKeepExisting changes nothing. The output matches a
// reference run made without it.
TEST(KeptDestinationAbsent, IsWrittenAsAnyOther)
{
    CTempFolder folder;
    WriteFile(folder / "plain", PatternBytes(1000));
    JobSettings settings = MakeSettings(folder / "plain", folder / "dest", kPassword, TypeIndex(2),
                                        Method::BlockKeystream, Direction::Encrypt);
    settings.bKeepExisting = true;
    CRecordingHost host;
    EXPECT_EQ(RunOneJob(settings, host), JobOutcome::Done);
    settings.bKeepExisting = false;
    // The same settings, keep switched off, written to a second file for comparison.
    settings.strDest = folder / "reference";
    EXPECT_EQ(RunOneJob(settings, host), JobOutcome::Done);
    EXPECT_EQ(ReadFile(folder / "dest"), ReadFile(folder / "reference"));
}

}  // namespace
