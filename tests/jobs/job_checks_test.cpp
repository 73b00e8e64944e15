// What a job refuses, and in which order; sources that are no regular file;
// destinations that cannot be made; the busy flag and the settings copy.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "files/file_layer.h"
#include "format/trailer_lookup.h"
#include "res/message_ids.h"
#include "testkit/faulty_file_layer.h"
#include "tests/support/job_test_support.h"

namespace {

// A 256-byte password, one byte past the 255 that PasswordOf255BytesIsTheLongestAllowed accepts.
// Rows whose earlier checks already fail carry it too, so the expected message proves those checks
// run before the password check.
const std::string kLongPassword(256, 'L');

// Each test gets its own temporary folder holding the 100-byte pattern source "a"; the destination
// "out" is not created by the fixture.
class JobChecks : public testing::Test {
public:
    std::string Source() const { return m_folder / "a"; }
    std::string Dest() const { return m_folder / "out"; }

protected:
    // ExpectNothingWritten compares the source against these same 100 pattern bytes afterwards.
    void SetUp() override { WriteFile(Source(), PatternBytes(100)); }

    // Only the source (and what the test made itself) may be in the folder afterwards.
    void ExpectNothingWritten(const std::vector<std::string>& others = {}) const
    {
        // The names are sorted before comparing, so callers may pass them in any order. For
        // example, {"out", "enc"} becomes {"a", "enc", "out"}.
        std::vector<std::string> expected = others;
        expected.push_back("a");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(m_folder.Entries(), expected);
        // A refused or failed job must not have touched the source's bytes either.
        EXPECT_EQ(ReadFile(Source()), PatternBytes(100));
    }

    CTempFolder m_folder;
};

// One refusal row: nExpected is the message id the host must receive. make builds the settings
// from the fixture, the real source path and a path that does not exist. bFailSourceStatus makes
// the faulty layer fail the status query for the source.
struct RefusalCase {
    const char* pszName;
    int nExpected;
    // Each row breaks its own check and every later one it can.
    std::function<JobSettings(const JobChecks&, const std::string& strSource, const std::string& strMissing)> make;
    bool bFailSourceStatus = false;
};

// The int32_t is the method number; it replaces the method that make put into the settings.
class RefusalOrder : public JobChecks, public testing::WithParamInterface<std::tuple<RefusalCase, int32_t>> {};

TEST_P(RefusalOrder, FirstFailingCheckSpeaksAndNothingStarts)
{
    const auto& [row, nMethod] = GetParam();
    const std::string strMissing = m_folder / "missing";
    JobSettings settings = row.make(*this, Source(), strMissing);
    // The row's Method::Blowfish is overwritten here, so every row runs under each method it is
    // instantiated with.
    settings.method = MethodWithNumber(nMethod);
    CFaultyFileLayer layer;
    // Only this makes the status query fail: the source itself exists, so without it the
    // SourceStatusUnreadable row would reach the same-file check.
    if (row.bFailSourceStatus)
        layer.strStatusFailsFor = Source();

    CRecordingHost host;
    EXPECT_EQ(RunOneJob(settings, host, layer), JobOutcome::Refused);
    // A single event means the job stopped before it showed a title or any progress.
    ASSERT_EQ(host.Events().size(), 1u) << "the refusal alone: no title, no progress";
    EXPECT_EQ(host.Events()[0].nValue, row.nExpected);
    EXPECT_EQ(host.Events()[0].icon, MessageIcon::Stop);
    // Only the missing-source refusal names a file, the missing path. Every other refusal carries
    // empty text.
    EXPECT_EQ(host.Events()[0].strText, row.nExpected == MSG_SOURCE_MISSING ? strMissing : std::string());
    // Nothing may be created in the folder, and the source stays unchanged, whichever check
    // refused.
    ExpectNothingWritten();
}

// The rows are ordered from the earliest check to the latest. Each row satisfies the checks before
// it and breaks its own and later ones. For example, SourceMissing gives the missing path as both
// source and destination, with the 256-byte password, yet expects MSG_SOURCE_MISSING, so the
// existence check runs before the same-file and password checks.
const RefusalCase kRefusals[] = {
    {"SourceEmpty", MSG_SOURCE_EMPTY,
     [](const JobChecks&, const std::string&, const std::string&) {
         // Empty source, empty destination and an overlong password: the source check must speak
         // first.
         return MakeSettings("", "", kLongPassword, TypeIndex(0), Method::Blowfish, Direction::Decrypt);
     }},
    {"DestEmpty", MSG_DEST_EMPTY,
     [](const JobChecks&, const std::string&, const std::string& strMissing) {
         return MakeSettings(strMissing, "", kLongPassword, TypeIndex(0), Method::Blowfish, Direction::Decrypt);
     }},
    {"SourceMissing", MSG_SOURCE_MISSING,
     [](const JobChecks&, const std::string&, const std::string& strMissing) {
         // Source and destination are the same missing path, so the same-file check would also
         // fail if it came first.
         return MakeSettings(strMissing, strMissing, kLongPassword, TypeIndex(0), Method::Blowfish, Direction::Decrypt);
     }},
    {"SourceStatusUnreadable", MSG_SOURCE_NO_STATUS,
     [](const JobChecks&, const std::string& strSource, const std::string&) {
         // Identical to the SameFile row; only the status failure switched on by the trailing true
         // sets it apart.
         return MakeSettings(strSource, strSource, kLongPassword, TypeIndex(0), Method::Blowfish, Direction::Decrypt);
     },
     true},
    {"SameFile", MSG_SAME_FILE,
     [](const JobChecks&, const std::string& strSource, const std::string&) {
         return MakeSettings(strSource, strSource, kLongPassword, TypeIndex(0), Method::Blowfish, Direction::Decrypt);
     }},
    {"PasswordTooLong", MSG_PASSWORD_TOO_LONG,
     [](const JobChecks& checks, const std::string& strSource, const std::string&) {
         // A distinct destination leaves the password length as the only fault.
         return MakeSettings(strSource, checks.Dest(), kLongPassword, TypeIndex(0), Method::Blowfish,
                             Direction::Decrypt);
     }},
    {"EncryptedSizeDoesNotFit", MSG_BAD_ENCRYPTED_SIZE,
     [](const JobChecks& checks, const std::string& strSource, const std::string&) {
         // Forced past the missing trailer (MSG_NO_TRAILER), which is checked first.
         JobSettings settings =
             MakeSettings(strSource, checks.Dest(), "pw", TypeIndex(0), Method::Blowfish, Direction::Decrypt);
         // bForce skips the no-trailer check, so the 100 unencrypted pattern bytes reach the
         // encrypted-size check.
         settings.bForce = true;
         return settings;
     }},
};

// Gives test names such as "SameFileMethod2".
std::string RefusalName(const testing::TestParamInfo<std::tuple<RefusalCase, int32_t>>& param)
{
    return std::string(std::get<0>(param.param).pszName) + "Method" + std::to_string(std::get<1>(param.param));
}

// Every row for the keystream job and the Blowfish job; only the latter measures the size.
std::vector<std::tuple<RefusalCase, int32_t>> RefusalRows()
{
    // Seven rows under method 0 and method 2, minus the size row for method 0: 13 instances.
    std::vector<std::tuple<RefusalCase, int32_t>> rows;
    for (int32_t nMethod : {0, 2}) {
        for (const RefusalCase& row : kRefusals) {
            // The encrypted-size row is kept only for method 2.
            if (row.nExpected != MSG_BAD_ENCRYPTED_SIZE || nMethod == 2)
                rows.emplace_back(row, nMethod);
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Checks, RefusalOrder, testing::ValuesIn(RefusalRows()), RefusalName);

// A 255-byte password must both encrypt and decrypt, and the round trip must give back the 100
// source bytes.
TEST_F(JobChecks, PasswordOf255BytesIsTheLongestAllowed)
{
    CRecordingHost host;
    EXPECT_EQ(
        RunOneJob(MakeSettings(Source(), Dest(), std::string(255, 'p'), TypeIndex(0), Method::Lfsr, Direction::Encrypt),
                  host),
        JobOutcome::Done);
    CRecordingHost hostBack;
    EXPECT_EQ(RunOneJob(MakeSettings(Dest(), m_folder / "back", std::string(255, 'p'), TypeIndex(0), Method::Lfsr,
                                     Direction::Decrypt),
                        hostBack),
              JobOutcome::Done);
    EXPECT_EQ(ReadFile(m_folder / "back"), PatternBytes(100));
}

// makeDest creates, inside the test's folder, another path that reaches the source file "a".
struct SameFileCase {
    const char* pszName;
    std::function<std::string(const CTempFolder&)> makeDest;
};

class SameFileUnderAnotherName : public JobChecks, public testing::WithParamInterface<SameFileCase> {};

TEST_P(SameFileUnderAnotherName, IsRefused)
{
    const std::string strDest = GetParam().makeDest(m_folder);
    CRecordingHost host;
    // Encrypting a file onto itself under any of these names must be refused with MSG_SAME_FILE
    // alone.
    EXPECT_EQ(RunOneJob(MakeSettings(Source(), strDest, "pw", TypeIndex(0), Method::BlockKeystream, Direction::Encrypt),
                        host),
              JobOutcome::Refused);
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_SAME_FILE});
    EXPECT_EQ(ReadFile(Source()), PatternBytes(100));
}

// Each row reaches "a" through a different path form: a "." segment, a ".." segment, a symbolic
// link, a hard link, or the process's own descriptor under /proc.
const SameFileCase kSameFiles[] = {
    {"DotSegment", [](const CTempFolder& folder) { return folder.Path() + "/./a"; }},
    {"ParentSegment",
     [](const CTempFolder& folder) {
         // "sub" must exist so that "sub/.." resolves back to the folder.
         mkdir((folder / "sub").c_str(), 0755);
         return folder.Path() + "/sub/../a";
     }},
    {"SymbolicLink",
     [](const CTempFolder& folder) {
         // The link's target "a" is relative, so it resolves inside the test folder.
         EXPECT_EQ(symlink("a", (folder / "link").c_str()), 0);
         return folder / "link";
     }},
    {"HardLink",
     [](const CTempFolder& folder) {
         // A hard link shares the source's inode, so only an identity check, not the path string,
         // can tell it is the same file.
         EXPECT_EQ(link((folder / "a").c_str(), (folder / "hard").c_str()), 0);
         return folder / "hard";
     }},
    {"OwnDescriptor",
     [](const CTempFolder& folder) {
         // Left open for the job to meet; the test process closes it at its end.
         const int nFile = open((folder / "a").c_str(), O_RDONLY | O_CLOEXEC);
         EXPECT_GE(nFile, 0);
         // The /proc/self/fd path opens whatever file the descriptor refers to, here "a".
         return "/proc/self/fd/" + std::to_string(nFile);
     }},
};

std::string SameFileName(const testing::TestParamInfo<SameFileCase>& param)
{
    return param.param.pszName;
}

INSTANTIATE_TEST_SUITE_P(Names, SameFileUnderAnotherName, testing::ValuesIn(kSameFiles), SameFileName);

TEST_F(JobChecks, CopyWithTheSameBytesIsAnotherFile)
{
    // A destination holding the source's exact bytes, under another inode, is not refused:
    // sameness goes by the file, not by its contents.
    WriteFile(Dest(), PatternBytes(100));
    CRecordingHost host;
    EXPECT_EQ(
        RunOneJob(MakeSettings(Source(), Dest(), "pw", TypeIndex(0), Method::BlockKeystream, Direction::Encrypt), host),
        JobOutcome::Done);
}

// Encryption always uses password "right", type 3 and nEncryptMethod. The remaining fields are
// what the decryption is given.
struct MismatchCase {
    const char* pszName;
    int32_t nEncryptMethod;
    std::string strPassword;
    int32_t nType;
    int32_t nMethod;
};

class TrailerMismatch : public JobChecks, public testing::WithParamInterface<MismatchCase> {};

TEST_P(TrailerMismatch, IsRefusedBeforeTheDestinationIsTouched)
{
    const MismatchCase& row = GetParam();
    CRecordingHost encryptHost;
    // The first job produces "enc", whose trailer records password, type 3 and the row's
    // encryption method.
    ASSERT_EQ(RunOneJob(MakeSettings(Source(), m_folder / "enc", "right", TypeIndex(3),
                                     MethodWithNumber(row.nEncryptMethod), Direction::Encrypt),
                        encryptHost),
              JobOutcome::Done);
    // An earlier destination with three known bytes, which the refused decryption must leave as it
    // was.
    WriteFile(Dest(), {1, 2, 3});
    CRecordingHost host;
    EXPECT_EQ(RunOneJob(MakeSettings(m_folder / "enc", Dest(), row.strPassword, TypeIndex(row.nType),
                                     MethodWithNumber(row.nMethod), Direction::Decrypt),
                        host),
              JobOutcome::Refused);
    // Exactly one message, MSG_TRAILER_MISMATCH, for every kind of difference in the table.
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_TRAILER_MISMATCH});
    EXPECT_EQ(ReadFile(Dest()), (Bytes{1, 2, 3}));
    // Only "a", "enc" and "out" may exist: no temporary file stays behind.
    ExpectNothingWritten({"enc", "out"});
}

// Each row differs from the encryption in exactly one setting. For example, OtherMethod encrypts
// with method 0 and decrypts with method 1, with the same password and type. EmptyPassword is
// refused like any other wrong one.
const MismatchCase kMismatches[] = {
    {"OtherPasswordMethod0", 0, "wrong", 3, 0},
    {"OtherPasswordMethod1", 1, "wrong", 3, 1},
    {"OtherPasswordMethod2", 2, "wrong", 3, 2},
    {"EmptyPassword", 0, "", 3, 0},
    {"OtherType", 1, "right", 4, 1},
    {"OtherTypeMethod2", 2, "right", 2, 2},
    {"OtherMethod", 0, "right", 3, 1},
    {"KeystreamForBlowfish", 2, "right", 3, 0},
};

std::string MismatchName(const testing::TestParamInfo<MismatchCase>& param)
{
    return param.param.pszName;
}

INSTANTIATE_TEST_SUITE_P(Settings, TrailerMismatch, testing::ValuesIn(kMismatches), MismatchName);

// bForce decrypts with the wrong password instead of refusing. The output is the source's length,
// 100 bytes, so the trailer was removed, yet it differs from the plain bytes because the key is
// wrong.
TEST_F(JobChecks, ForcedDecryptionSkipsTheComparisonButStillStripsTheTrailer)
{
    CRecordingHost host;
    ASSERT_EQ(RunOneJob(MakeSettings(Source(), m_folder / "enc", "right", TypeIndex(3), Method::BlockKeystream,
                                     Direction::Encrypt),
                        host),
              JobOutcome::Done);
    JobSettings settings =
        MakeSettings(m_folder / "enc", Dest(), "wrong", TypeIndex(3), Method::BlockKeystream, Direction::Decrypt);
    // Without bForce, the same settings would be refused for the trailer mismatch.
    settings.bForce = true;
    EXPECT_EQ(RunOneJob(settings, host), JobOutcome::Done);
    const Bytes output = ReadFile(Dest());
    // The encrypted file is 100 bytes plus its trailer; only the stripped result comes to exactly
    // 100.
    EXPECT_EQ(output.size(), 100u);
    EXPECT_NE(output, PatternBytes(100));
}

// A host that asks its user (the window) instead of refusing: a source without a
// trailer, or with one that records another type. One that records the chosen
// type and method but another password is refused without asking, whatever the
// host would answer: decrypting it anyway could only give wrong bytes.
enum class AskedSource { NoTrailer, OtherType, OtherPassword };

// messages lists the ids that MessageIds must return. The ask itself is checked separately in the
// test.
struct AskCase {
    const char* pszName;
    AskedSource source;
    ForceAnswer answer;
    JobOutcome outcome;
    std::vector<int> messages;
};

class AskToDecryptAnyway : public JobChecks, public testing::WithParamInterface<AskCase> {};

TEST_P(AskToDecryptAnyway, TheAnswerDecides)
{
    const AskCase& row = GetParam();
    std::string strSource = Source();
    // NoTrailer decrypts the plain source "a" directly; the other two kinds decrypt a file made by
    // a first job.
    if (row.source != AskedSource::NoTrailer) {
        CRecordingHost encryptHost;
        // OtherType encrypts with "pw" and type 2 against a decryption with "pw" and type 3, so
        // only the type differs. OtherPassword encrypts with "other" and type 3, so only the
        // password differs.
        const bool bOtherType = row.source == AskedSource::OtherType;
        ASSERT_EQ(RunOneJob(MakeSettings(Source(), m_folder / "enc", bOtherType ? "pw" : "other",
                                         TypeIndex(bOtherType ? 2 : 3), Method::BlockKeystream, Direction::Encrypt),
                            encryptHost),
                  JobOutcome::Done);
        strSource = m_folder / "enc";
    }
    CRecordingHost host;
    // The answer the recording host gives if the job asks whether to decrypt anyway.
    host.m_forceAnswer = row.answer;
    EXPECT_EQ(RunOneJob(MakeSettings(strSource, Dest(), "pw", TypeIndex(3), Method::BlockKeystream, Direction::Decrypt),
                        host),
              row.outcome);
    // Finds the first Ask event, if any, to check what the question was about.
    const auto asked = std::find_if(host.Events().begin(), host.Events().end(),
                                    [](const auto& event) { return event.kind == CRecordingHost::Kind::Ask; });
    // No question may be asked for a wrong password. The first message's exact id is
    // MSG_WRONG_PASSWORD and it names the source, while MessageIds still lists
    // MSG_TRAILER_MISMATCH for it.
    if (row.source == AskedSource::OtherPassword) {
        EXPECT_EQ(asked, host.Events().end());
        ASSERT_NE(host.FirstMessage(), nullptr);
        EXPECT_EQ(host.FirstMessage()->nExactId, MSG_WRONG_PASSWORD);
        EXPECT_EQ(host.FirstMessage()->strPath, strSource);
    } else {
        ASSERT_NE(asked, host.Events().end());
        // The question carries the reason it is asked: a trailer for another type, or no trailer
        // at all.
        EXPECT_EQ(asked->nValue, row.source == AskedSource::OtherType ? MSG_TRAILER_MISMATCH : MSG_NO_TRAILER);
        EXPECT_EQ(asked->strPath, strSource);
    }
    EXPECT_EQ(host.MessageIds(), row.messages);
    // A destination exists exactly when the job finished, so a declined or unasked job leaves
    // none.
    EXPECT_EQ(PathExists(Dest()), row.outcome == JobOutcome::Done);
}

// Declined gives a refusal with no message, NotAsked gives the refusal message itself, and
// DecryptAnyway finishes with MSG_JOB_DONE. OtherPassword rows are refused whatever the answer.
const AskCase kAskCases[] = {
    {"NoTrailerDeclined", AskedSource::NoTrailer, ForceAnswer::Declined, JobOutcome::Refused, {}},
    {"NoTrailerDecryptedAnyway", AskedSource::NoTrailer, ForceAnswer::DecryptAnyway, JobOutcome::Done, {MSG_JOB_DONE}},
    {"NoTrailerNotAsked", AskedSource::NoTrailer, ForceAnswer::NotAsked, JobOutcome::Refused, {MSG_NO_TRAILER}},
    {"OtherTypeDeclined", AskedSource::OtherType, ForceAnswer::Declined, JobOutcome::Refused, {}},
    {"OtherTypeDecryptedAnyway", AskedSource::OtherType, ForceAnswer::DecryptAnyway, JobOutcome::Done, {MSG_JOB_DONE}},
    {"OtherTypeNotAsked", AskedSource::OtherType, ForceAnswer::NotAsked, JobOutcome::Refused, {MSG_TRAILER_MISMATCH}},
    {"OtherPasswordWouldBeDecryptedAnyway",
     AskedSource::OtherPassword,
     ForceAnswer::DecryptAnyway,
     JobOutcome::Refused,
     {MSG_TRAILER_MISMATCH}},
    {"OtherPasswordNotAsked",
     AskedSource::OtherPassword,
     ForceAnswer::NotAsked,
     JobOutcome::Refused,
     {MSG_TRAILER_MISMATCH}},
};

INSTANTIATE_TEST_SUITE_P(Answers, AskToDecryptAnyway, testing::ValuesIn(kAskCases),
                         [](const testing::TestParamInfo<AskCase>& param) { return param.param.pszName; });

struct OddSourceCase {
    const char* pszName;
    std::function<std::string(const CTempFolder&)> make;
};

// Every odd source runs under methods 0 and 2 in both directions: 4 × 2 × 2 = 16 instances.
class OddSource : public JobChecks,
                  public testing::WithParamInterface<std::tuple<OddSourceCase, int32_t, Direction>> {};

// A FIFO without a writer would block an ordinary open; a folder opens for reading.
TEST_P(OddSource, IsRefusedAtOpenWithoutBlockingOrReading)
{
    const auto& [row, nMethod, direction] = GetParam();
    const std::string strSource = row.make(m_folder);
    CRecordingHost host;
    EXPECT_EQ(
        RunOneJob(MakeSettings(strSource, Dest(), "pw", TypeIndex(0), MethodWithNumber(nMethod), direction), host),
        JobOutcome::Failed);
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_SOURCE_UNREADABLE});
    // Failing at the open must not leave a destination behind.
    EXPECT_FALSE(PathExists(Dest()));
}

// Four sources that are no regular file: a folder, a FIFO without a writer, the character device
// /dev/zero, and a Unix socket.
const OddSourceCase kOddSources[] = {
    {"Folder",
     [](const CTempFolder& folder) {
         mkdir((folder / "dir").c_str(), 0755);
         return folder / "dir";
     }},
    {"Fifo",
     [](const CTempFolder& folder) {
         EXPECT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
         return folder / "fifo";
     }},
    {"CharacterDevice", [](const CTempFolder&) { return std::string("/dev/zero"); }},
    {"Socket",
     [](const CTempFolder& folder) {
         const std::string strPath = folder / "sock";
         // Binding the socket creates its file in the folder. The file stays after close, which
         // leaves a socket path with nothing listening.
         const int nSocket = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // Copying at most sizeof sun_path - 1 bytes keeps the final byte zero from the
         // zero-initialised address.
         std::strncpy(address.sun_path, strPath.c_str(), sizeof address.sun_path - 1);
         EXPECT_EQ(bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(nSocket);
         return strPath;
     }},
};

std::string OddSourceName(const testing::TestParamInfo<std::tuple<OddSourceCase, int32_t, Direction>>& param)
{
    return std::string(std::get<0>(param.param).pszName) + "Method" + std::to_string(std::get<1>(param.param)) +
           (std::get<2>(param.param) == Direction::Encrypt ? "Encrypt" : "Decrypt");
}

// Combine expands the four kinds with two methods and two directions.
INSTANTIATE_TEST_SUITE_P(Kinds, OddSource,
                         testing::Combine(testing::ValuesIn(kOddSources), testing::Values(0, 2),
                                          testing::Values(Direction::Encrypt, Direction::Decrypt)),
                         OddSourceName);

// Opening a FIFO only to find that it is one would let a writer that waits for
// a reader go on, into a pipe that is closed at once: a job and a look at a
// trailer see what it is without opening it.
TEST_F(JobChecks, FifoWithAWaitingWriterIsNotOpened)
{
    const std::string strFifo = m_folder / "fifo";
    ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
    // Becomes true only if the writer's open returns, which needs a reader to open the FIFO.
    std::atomic<bool> bWriterGoesOn{false};
    // Opening a FIFO for writing blocks until some reader opens it, so this thread waits inside
    // open.
    std::thread writer([&] {
        const int nFile = open(strFifo.c_str(), O_WRONLY | O_CLOEXEC);
        bWriterGoesOn = true;
        close(nFile);
    });
    usleep(100000);  // the writer is waiting in its open by now

    TrailerDetails details;
    // The trailer lookup on the real file layer must report NotRegularFile without opening the
    // FIFO.
    const TrailerLookupResult lookup = LookUpTrailer(PosixFileLayer(), strFifo, details);
    EXPECT_EQ(lookup.outcome, TrailerLookup::NotRegularFile);
    // The lookup's result maps to MSG_NOT_REGULAR_FILE with no errno, since no system call failed.
    const JobError error = LookupError(lookup, strFifo);
    EXPECT_EQ(error.nMessageId, MSG_NOT_REGULAR_FILE);
    EXPECT_EQ(error.nError, 0);
    CRecordingHost host;
    // The job must also fail on the FIFO without opening it for reading.
    EXPECT_EQ(
        RunOneJob(MakeSettings(strFifo, Dest(), "pw", TypeIndex(0), Method::BlockKeystream, Direction::Encrypt), host),
        JobOutcome::Failed);
    // Gives a writer that had been let through time to set its flag before the check.
    usleep(100000);
    EXPECT_FALSE(bWriterGoesOn.load());

    // A non-blocking reader finally releases the writer's open, so join can return. O_NONBLOCK
    // keeps this open from waiting in turn.
    const int nReader = open(strFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    close(nReader);
}

TEST_F(JobChecks, DestinationThatCannotBeCreatedFailsWithoutTrailerOrCompletion)
{
    mkdir((m_folder / "dir").c_str(), 0755);
    // One destination lies under folders that do not exist; the other is an existing folder. Each
    // is tried with methods 0 and 2.
    for (const std::string& strDest : {m_folder / "no/such/folder/out", m_folder / "dir"}) {
        SCOPED_TRACE(strDest);
        for (int32_t nMethod : {0, 2}) {
            CRecordingHost host;
            EXPECT_EQ(RunOneJob(MakeSettings(Source(), strDest, "pw", TypeIndex(0), MethodWithNumber(nMethod),
                                             Direction::Encrypt),
                                host),
                      JobOutcome::Failed);
            EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_DEST_UNCREATABLE});
            // The failure comes before any progress is shown.
            EXPECT_FALSE(host.ShowsProgress());
        }
    }
    // Only "a" and the test's own "dir" remain: no partial output.
    ExpectNothingWritten({"dir"});
}

TEST_F(JobChecks, RunAfterHandsOverTheFinishedDestinationInsteadOfTheCompletionMessage)
{
    for (int32_t nMethod : {0, 2}) {
        JobSettings settings =
            MakeSettings(Source(), Dest(), "pw", TypeIndex(0), MethodWithNumber(nMethod), Direction::Encrypt);
        // With bRunAfter, the job hands the finished destination to the host instead of reporting
        // completion.
        settings.bRunAfter = true;
        CRecordingHost host;
        ASSERT_EQ(RunOneJob(settings, host), JobOutcome::Done);
        // No message at all, not even MSG_JOB_DONE.
        EXPECT_TRUE(host.MessageIds().empty());
        const auto opened = std::find_if(host.Events().begin(), host.Events().end(),
                                         [](const auto& event) { return event.kind == CRecordingHost::Kind::Open; });
        ASSERT_NE(opened, host.Events().end());
        EXPECT_EQ(opened->strText, Dest());
        // The size handed over matches the file on disk, so the trailer is written before the host
        // is told to open it.
        EXPECT_EQ(opened->nFileSize, static_cast<int64_t>(ReadFile(Dest()).size())) << "trailer already appended";
    }
}

TEST_F(JobChecks, JobFindingTheFlagSetDoesNothing)
{
    // The flag is already set, as if another job were running.
    std::atomic<bool> bBusy{true};
    CRecordingHost host;
    EXPECT_EQ(RunJob(MakeSettings(Source(), Dest(), "pw", TypeIndex(0), Method::BlockKeystream, Direction::Encrypt),
                     host, PosixFileLayer(), bBusy),
              JobOutcome::Busy);
    EXPECT_TRUE(host.Events().empty());
    // A job turned away must not clear a flag it did not set.
    EXPECT_TRUE(bBusy.load());
    ExpectNothingWritten();
}

// A host that tries to start a second job, and to change the first one's settings,
// while the first one reports progress.
class CMeddlingHost : public CRecordingHost {
public:
    // Holds references to the busy flag and to the very settings object the first job was started
    // with. Both must outlive the host.
    CMeddlingHost(std::atomic<bool>& bBusy, JobSettings& settings) : m_bBusy(bBusy), m_settings(settings) {}

    void SetProgress(int nPercent) override
    {
        CRecordingHost::SetProgress(nPercent);
        // Meddles only on the first progress report; later reports are just recorded.
        if (m_bDone)
            return;
        m_bDone = true;
        // Changes the password, destination and type of the shared settings while the first job
        // runs. The test then checks that the output still follows the original settings.
        m_settings.strPassword = "changed";
        m_settings.strDest += ".elsewhere";
        m_settings.type = TypeIndex(9);
        // The first job still holds the flag, so this second start must come back Busy.
        m_secondOutcome = RunJob(m_settings, m_secondHost, PosixFileLayer(), m_bBusy);
    }

    // Starts as Done, so Busy can only come from the second RunJob call.
    JobOutcome m_secondOutcome = JobOutcome::Done;
    CRecordingHost m_secondHost;

private:
    std::atomic<bool>& m_bBusy;
    JobSettings& m_settings;
    bool m_bDone = false;
};

TEST_F(JobChecks, RunningJobKeepsItsSettingsAndTurnsASecondStartAway)
{
    // 70001 bytes, three chunks, so the job reports progress before it finishes and the meddling
    // happens mid-run.
    WriteFile(Source(), PatternBytes(70001));
    for (int32_t nMethod : {0, 2}) {
        // A fresh flag for each method, cleared at the start.
        std::atomic<bool> bBusy{false};
        JobSettings settings =
            MakeSettings(Source(), Dest(), "pw", TypeIndex(1), MethodWithNumber(nMethod), Direction::Encrypt);
        CMeddlingHost host(bBusy, settings);
        // RunJob takes the same settings object the host alters during the run.
        ASSERT_EQ(RunJob(settings, host, PosixFileLayer(), bBusy), JobOutcome::Done);
        EXPECT_EQ(host.m_secondOutcome, JobOutcome::Busy);
        EXPECT_TRUE(host.m_secondHost.Events().empty());
        // The changed destination must never be written.
        EXPECT_FALSE(PathExists(Dest() + ".elsewhere"));

        CRecordingHost back;
        // Decrypting with the original "pw" and type 1 must restore all 70001 bytes. This shows
        // the first job kept the settings it started with.
        ASSERT_EQ(RunOneJob(MakeSettings(Dest(), m_folder / "back", "pw", TypeIndex(1), MethodWithNumber(nMethod),
                                         Direction::Decrypt),
                            back),
                  JobOutcome::Done);
        EXPECT_EQ(ReadFile(m_folder / "back"), PatternBytes(70001));
    }
}

}  // namespace
