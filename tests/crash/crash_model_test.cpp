// Every crash point of a job, proven: each job kind runs for real on a temporary
// folder through a layer that logs its calls, and the crash model checks every
// disk state a power cut after each call may leave (tests/crash/crash_model.h).
// The count of states checked is printed per job kind, not asserted.

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "jobs/jobs.h"
#include "res/message_ids.h"
#include "testkit/faulty_file_layer.h"
#include "testkit/recording_file_layer.h"
#include "tests/crash/crash_model.h"
#include "tests/support/job_test_support.h"

namespace {

const char kPassword[] = "power cut";
// Three stages of the output's writes (256 KiB each), the last one at its commit.
constexpr size_t kSourceSize = 600001;
// The same type index is used when MakeSource encrypts a source and when the job under test runs,
// so a decrypting case reads data made with the type it decrypts with.
const TypeIndex kType(6);

// Single writes one file into out/, Descriptor writes to a pipe through its /dev/fd path, Batch
// turns three sources into one folder, and Recursive mirrors a folder tree.
enum class JobKind { Single, Descriptor, Batch, Recursive };
// Each fault sets one switch of m_faulty in SetUp; None leaves the layer acting as the system
// does.
enum class Fault {
    None,
    FolderSyncFails,  // EIO from the sync of the output's folder
    FolderOnlyPlace,  // the folder may be written in but not listed: opened with O_PATH
};

// One row of the parameter table; strName also names the test instance, so each row's name must
// differ from every other's and be a valid test name.
struct CrashCase {
    std::string strName;
    JobKind kind = JobKind::Single;
    Direction direction = Direction::Encrypt;
    Method method = Method::BlockKeystream;
    // Single: an earlier file at the destination. Batch: --force-overwrite, one
    // output replacing an earlier file; without it that output is kept.
    bool bReplacing = false;
    // When false, SetUp makes the faulty layer refuse unnamed files and the test promises that a
    // named temporary may be left.
    bool bUnnamedFiles = true;
    Fault fault = Fault::None;
};

// Named in a failure's report by its case.
void PrintTo(const CrashCase& row, std::ostream* pStream)
{
    *pStream << row.strName;
}

// Builds the name from the method's number, so a method whose MethodNumber is 2 gives "Method2".
std::string MethodName(Method method)
{
    return "Method" + std::to_string(MethodNumber(method));
}

// 39 rows in all: 24 single jobs (2 directions × 3 methods × replacing or not × unnamed files or
// not), 2 descriptor jobs, 4 batches, 4 single jobs under a fault, 1 batch under a fault and 4
// recursive batches.
std::vector<CrashCase> AllCases()
{
    std::vector<CrashCase> cases;
    for (Direction direction : {Direction::Encrypt, Direction::Decrypt}) {
        for (Method method : {Method::BlockKeystream, Method::Lfsr, Method::Blowfish}) {
            for (bool bReplacing : {false, true}) {
                for (bool bUnnamed : {true, false}) {
                    CrashCase row;
                    // The four parts make each name unique. For example, Decrypt, Lfsr, replacing,
                    // without unnamed files gives "Decrypt" + that method's name + "Replacing" +
                    // "NamedTemporary".
                    row.strName = std::string(direction == Direction::Encrypt ? "Encrypt" : "Decrypt") +
                                  MethodName(method) + (bReplacing ? "Replacing" : "Creating") +
                                  (bUnnamed ? "Unnamed" : "NamedTemporary");
                    row.direction = direction;
                    row.method = method;
                    row.bReplacing = bReplacing;
                    row.bUnnamedFiles = bUnnamed;
                    cases.push_back(row);
                }
            }
        }
    }
    // A descriptor job has no earlier file to replace, so these rows keep bReplacing false,
    // unnamed files on and no fault, and use one method per direction.
    for (Direction direction : {Direction::Encrypt, Direction::Decrypt}) {
        CrashCase row;
        row.strName = direction == Direction::Encrypt ? "EncryptToDescriptor" : "DecryptToDescriptor";
        row.kind = JobKind::Descriptor;
        row.direction = direction;
        row.method = direction == Direction::Encrypt ? Method::Lfsr : Method::Blowfish;
        cases.push_back(row);
    }
    for (bool bUnnamed : {true, false}) {
        const std::string strFiles = bUnnamed ? "Unnamed" : "NamedTemporary";
        // Braced rows fill the fields in declaration order: name, kind, direction, method,
        // bReplacing, bUnnamedFiles, fault.
        cases.push_back({"BatchEncryptKeepsExisting" + strFiles, JobKind::Batch, Direction::Encrypt, Method::Lfsr,
                         false, bUnnamed, Fault::None});
        cases.push_back({"BatchDecryptForcedOverExisting" + strFiles, JobKind::Batch, Direction::Decrypt,
                         Method::Blowfish, true, bUnnamed, Fault::None});
    }
    for (bool bReplacing : {false, true}) {
        const std::string strWhat = bReplacing ? "Replacing" : "Creating";
        cases.push_back({"FolderSyncFails" + strWhat, JobKind::Single, Direction::Encrypt, Method::BlockKeystream,
                         bReplacing, true, Fault::FolderSyncFails});
        cases.push_back({"FolderOnlyAPlace" + strWhat, JobKind::Single, Direction::Encrypt, Method::BlockKeystream,
                         bReplacing, true, Fault::FolderOnlyPlace});
    }
    cases.push_back({"BatchInFolderOnlyAPlace", JobKind::Batch, Direction::Decrypt, Method::Blowfish, true, false,
                     Fault::FolderOnlyPlace});
    for (bool bUnnamed : {true, false}) {
        const std::string strFiles = bUnnamed ? "Unnamed" : "NamedTemporary";
        cases.push_back({"RecursiveEncryptKeepsExisting" + strFiles, JobKind::Recursive, Direction::Encrypt,
                         Method::BlockKeystream, false, bUnnamed, Fault::None});
        cases.push_back({"RecursiveDecryptForcedOverExisting" + strFiles, JobKind::Recursive, Direction::Decrypt,
                         Method::Blowfish, true, bUnnamed, Fault::None});
    }
    return cases;
}

// Tells the log what the job said, at the instant it said it: a single job's
// completion, a batch's line for each file.
class CLoggingHost final : public IBatchHost {
public:
    explicit CLoggingHost(CRecordingFileLayer& layer) : m_layer(layer) {}

    void SetDestination(const std::string& strDest) { m_strDest = strDest; }

    // A completion is logged as kReportedDone against the destination set last, so the model can
    // hold it against the disk states that come before and after it in the log.
    void ShowMessage(int nId, MessageIcon, const std::string&) override
    {
        m_layer.RecordHostEvent(nId == MSG_JOB_DONE ? kReportedDone : "message " + std::to_string(nId), m_strDest);
    }
    void ShowError(const JobError& error) override
    {
        m_layer.RecordHostEvent("error " + std::to_string(error.nMessageId), error.strPath);
    }
    void ProgressStarted() override {}
    void SetProgress(int) override {}
    void ProgressEnded() override {}
    void OpenWithDefaultProgram(const std::string&) override {}
    // Keeps m_strDest on the file a batch is working on, so that a message shown during that file
    // is logged against its output.
    void FileStarted(const std::string&, const std::string& strDest) override { m_strDest = strDest; }
    // Only a file that ended Done gets a completion event; a kept or failed output logs nothing
    // here.
    void FileEnded(const BatchFileResult& result) override
    {
        if (result.outcome == BatchFileOutcome::Done)
            m_layer.RecordHostEvent(kReportedDone, result.strDest);
    }
    void BatchEnded(const BatchSummary&) override { m_layer.RecordHostEvent("summary", {}); }

private:
    // The fixture declares m_recorder before m_host, so this reference is made after the recorder
    // and outlives none of its uses.
    CRecordingFileLayer& m_layer;
    std::string m_strDest;
};

// What a pipe's other end received, read on a thread of its own.
class CPipeReader {
public:
    // The reader thread drains the pipe while the job runs; with nobody reading, the job would
    // block once the pipe's buffer filled with the 600001-byte output.
    CPipeReader()
    {
        if (pipe2(m_anEnds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2 failed");
        m_thread = std::thread([this] {
            unsigned char abBuffer[65536];
            // read returns 0 only when every descriptor for the write end is closed, including the
            // one the job opened through its /dev/fd path; a read error ends the loop too.
            for (ssize_t nRead; (nRead = read(m_anEnds[0], abBuffer, sizeof abBuffer)) > 0;)
                m_received.insert(m_received.end(), abBuffer, abBuffer + nRead);
        });
    }
    // Closing the write end first gives the thread its end of file, so the join below can return.
    ~CPipeReader()
    {
        CloseWriteEnd();
        if (m_thread.joinable())
            m_thread.join();
        close(m_anEnds[0]);
    }
    CPipeReader(const CPipeReader&) = delete;
    CPipeReader& operator=(const CPipeReader&) = delete;

    // On Linux, opening this path opens the pipe's write end anew, so the job treats it as an
    // ordinary destination path.
    std::string WriteEndPath() const { return "/dev/fd/" + std::to_string(m_anEnds[1]); }
    // Closes the write end and waits for the thread, so the bytes returned are all that reached
    // the pipe; the destructor then finds the thread joined and skips its join.
    const Bytes& Received()
    {
        CloseWriteEnd();
        m_thread.join();
        return m_received;
    }

private:
    void CloseWriteEnd()
    {
        if (m_anEnds[1] >= 0)
            close(m_anEnds[1]);
        // Marked closed so the destructor's second call does not close this number again after it
        // may have been reused for another file.
        m_anEnds[1] = -1;
    }

    int m_anEnds[2] = {-1, -1};
    std::thread m_thread;
    Bytes m_received;
};

// Each Run function builds the sources, fills the promises, snapshots the tree into m_before just
// before the job, and runs the job through m_recorder, which passes every call on to m_faulty.
class CrashModel : public testing::TestWithParam<CrashCase> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mkdir(In().c_str(), 0755), 0);
        ASSERT_EQ(mkdir(Out().c_str(), 0755), 0);
        // A file of the destination's folder that no job is to touch.
        WriteFile(Out() + "/notes", PatternBytes(100, 7));
        // The switches are set before any Run function, so every call the job makes meets the
        // case's fault; MakeSource's own encryption is not given m_recorder, so its calls stay out
        // of the log.
        m_faulty.bNoUnnamedFiles = !GetParam().bUnnamedFiles;
        m_faulty.nFolderSyncError = GetParam().fault == Fault::FolderSyncFails ? EIO : 0;
        m_faulty.bFoldersOnlyPlaces = GetParam().fault == Fault::FolderOnlyPlace;
    }

    std::string In() const { return m_root / "in"; }
    std::string Out() const { return m_root / "out"; }

    // Source strName in in/, of nSize bytes; encrypted with method when decrypting.
    std::string MakeSource(const std::string& strName, size_t nSize, uint32_t nSeed)
    {
        const CrashCase& row = GetParam();
        const std::string strPlain = m_root / ("plain-" + strName);
        WriteFile(strPlain, PatternBytes(nSize, nSeed));
        if (row.direction == Direction::Encrypt) {
            rename(strPlain.c_str(), (In() + "/" + strName).c_str());
            return In() + "/" + strName;
        }
        const std::string strSource = In() + "/" + strName + ".enc";
        CRecordingHost host;
        // EXPECT rather than ASSERT, since gtest's fatal assertions can be used only in functions
        // returning void. The source is encrypted with the case's method and kPassword, the same
        // settings SettingsFor gives the job.
        EXPECT_EQ(RunOneJob(MakeSettings(strPlain, strSource, kPassword, kType, row.method, Direction::Encrypt), host),
                  JobOutcome::Done);
        return strSource;
    }

    JobSettings SettingsFor(const std::string& strSource, const std::string& strDest) const
    {
        return MakeSettings(strSource, strDest, kPassword, kType, GetParam().method, GetParam().direction);
    }

    // When replacing, a 5000-byte earlier file sits at the destination, so the promise covers both
    // keeping it whole and replacing it whole.
    JobOutcome RunSingle(CrashPromises& promises)
    {
        const std::string strSource = MakeSource("report", kSourceSize, 1);
        const std::string strDest = Out() + "/report.out";
        if (GetParam().bReplacing)
            WriteFile(strDest, PatternBytes(5000, 9));
        promises.destinations = {strDest};
        // The snapshot comes after all the setup writes, so the model starts from exactly the
        // files the job found.
        m_before = ReadFolderTree(m_root.Path());
        m_host.SetDestination(strDest);
        std::atomic<bool> bBusy{false};
        return RunJob(SettingsFor(strSource, strDest), m_host, m_recorder, bBusy);
    }

    // No destination path is promised here: the output leaves through the pipe and only
    // bStreamOutput binds it.
    JobOutcome RunToDescriptor(CrashPromises& promises, Bytes& received)
    {
        const std::string strSource = MakeSource("report", kSourceSize, 1);
        promises.bStreamOutput = true;
        m_before = ReadFolderTree(m_root.Path());
        CPipeReader reader;
        m_host.SetDestination(reader.WriteEndPath());
        std::atomic<bool> bBusy{false};
        const JobOutcome outcome = RunJob(SettingsFor(strSource, reader.WriteEndPath()), m_host, m_recorder, bBusy);
        // Called after RunJob has returned, so the job's own descriptor for the pipe is already
        // closed when the reader waits for end of file.
        received = reader.Received();
        return outcome;
    }

    // Three sources; the second one's output exists already.
    JobOutcome RunBatch(CrashPromises& promises)
    {
        const CrashCase& row = GetParam();
        BatchSettings settings;
        settings.sources = {MakeSource("a", 300001, 1), MakeSource("b", 1000, 2), MakeSource("c", 1, 3)};
        settings.strFolder = Out();
        // Empty paths: each file's source and destination come from settings.sources and
        // settings.strFolder.
        settings.job = SettingsFor({}, {});
        settings.bReplaceExisting = row.bReplacing;
        // Decrypting sources are named a.enc, b.enc and c.enc, so their outputs are a, b and c;
        // encrypting gives a.enc, b.enc and c.enc.
        const std::string strExt = row.direction == Direction::Encrypt ? ".enc" : "";
        for (const char* pszName : {"a", "b", "c"})
            promises.destinations.insert(Out() + "/" + pszName + strExt);
        // b's output exists before the job; without bReplacing it must stay untouched, and
        // ExpectedOutcome then expects the batch to fail.
        WriteFile(Out() + "/b" + strExt, PatternBytes(5000, 9));
        if (!row.bReplacing)
            promises.kept = {Out() + "/b" + strExt};
        m_before = ReadFolderTree(m_root.Path());
        std::atomic<bool> bBusy{false};
        return RunBatchJob(settings, m_host, m_recorder, bBusy);
    }

    // The tree in/docs: a, sub/b, sub/deeper/c, an empty folder sub/empty and a
    // link (skipped), sub read-only; out/docs is there already with a's output,
    // and the rest is made. Two outputs a group, so that there are two groups.
    JobOutcome RunRecursive(CrashPromises& promises)
    {
        const CrashCase& row = GetParam();
        const bool bEncrypting = row.direction == Direction::Encrypt;
        const std::string strExt = bEncrypting ? ".enc" : "";
        const std::string strDocs = In() + "/docs";
        for (const char* pszFolder : {"", "/sub", "/sub/deeper", "/sub/empty"})
            EXPECT_EQ(mkdir((strDocs + pszFolder).c_str(), 0755), 0);
        const struct {
            const char* pszName;
            size_t nSize;
        } files[] = {{"a", 300001}, {"sub/b", 1000}, {"sub/deeper/c", 1}};
        uint32_t nSeed = 1;
        for (const auto& file : files) {
            const std::string strPath = file.pszName;
            // The bare file name goes to MakeSource: for "sub/deeper/c", rfind finds the last '/',
            // giving "c". For "a", rfind returns npos and npos + 1 wraps to 0, giving the whole
            // name. The file made in in/ is then renamed to in/docs/sub/deeper/c (plus ".enc" when
            // decrypting).
            const std::string strSource = MakeSource(strPath.substr(strPath.rfind('/') + 1), file.nSize, nSeed++);
            EXPECT_EQ(rename(strSource.c_str(), (strDocs + "/" + strPath + (bEncrypting ? "" : ".enc")).c_str()), 0);
            promises.destinations.insert(Out() + "/docs/" + strPath + strExt);
        }
        EXPECT_EQ(symlink("a", (strDocs + "/link").c_str()), 0);
        // Done after the renames above, since moving sub/b into sub needs write permission on that
        // folder.
        EXPECT_EQ(chmod((strDocs + "/sub").c_str(), 0555), 0);
        EXPECT_EQ(mkdir((Out() + "/docs").c_str(), 0755), 0);
        WriteFile(Out() + "/docs/a" + strExt, PatternBytes(5000, 9));
        if (!row.bReplacing)
            promises.kept = {Out() + "/docs/a" + strExt};
        // out/docs existed before the job, so only the folders the job makes under it are promised
        // as folders.
        promises.folders = {Out() + "/docs/sub", Out() + "/docs/sub/deeper", Out() + "/docs/sub/empty"};

        BatchSettings settings;
        settings.sources = {strDocs};
        settings.bRecursive = true;
        settings.strFolder = Out();
        settings.job = SettingsFor({}, {});
        settings.bReplaceExisting = row.bReplacing;
        settings.nMaxGroupOutputs = 2;
        m_before = ReadFolderTree(m_root.Path());
        std::atomic<bool> bBusy{false};
        const JobOutcome outcome = RunBatchJob(settings, m_host, m_recorder, bBusy);
        // Checked after the job: the folder the job made for sub must carry the source's 0555 mode
        // bits.
        struct stat sub {};
        EXPECT_EQ(stat((Out() + "/docs/sub").c_str(), &sub), 0);
        EXPECT_EQ(sub.st_mode & 0777, 0555u) << "the made folder ends with its source's bits";
        return outcome;
    }

    // Declaration order is construction order: m_recorder wraps m_faulty and m_host refers to
    // m_recorder, so each must come after what it uses.
    CTempFolder m_root;
    CFaultyFileLayer m_faulty;
    CRecordingFileLayer m_recorder{m_faulty};
    CLoggingHost m_host{m_recorder};
    FolderTree m_before;
};

// A failed folder sync fails any job; a batch or recursive batch that must keep an existing output
// reports failure; every other row completes.
JobOutcome ExpectedOutcome(const CrashCase& row)
{
    if (row.fault == Fault::FolderSyncFails)
        return JobOutcome::Failed;
    if ((row.kind == JobKind::Batch || row.kind == JobKind::Recursive) && !row.bReplacing)
        return JobOutcome::Failed;  // the existing output is kept, and the batch says so
    return JobOutcome::Done;
}

TEST_P(CrashModel, EveryStateKeepsThePromises)
{
    const CrashCase& row = GetParam();
    CrashPromises promises;
    promises.bNamedTemporaries = !row.bUnnamedFiles;
    Bytes received;
    // Starts as Busy, which no row expects, so a kind the switch missed fails the assertion below.
    JobOutcome outcome = JobOutcome::Busy;
    switch (row.kind) {
    case JobKind::Single: outcome = RunSingle(promises); break;
    case JobKind::Descriptor: outcome = RunToDescriptor(promises, received); break;
    case JobKind::Batch: outcome = RunBatch(promises); break;
    case JobKind::Recursive: outcome = RunRecursive(promises); break;
    }
    ASSERT_EQ(outcome, ExpectedOutcome(row));

    const CrashModelResult result = CheckEveryCrash(m_before, m_recorder.Log(), promises);
    // The model follows the calls as the system did: its files at the end are the real ones.
    EXPECT_EQ(result.live, ReadFolderTree(m_root.Path()));
    if (row.kind == JobKind::Descriptor) {
        // Only that something reached the pipe is checked; the pipe's bytes are not compared.
        EXPECT_GT(received.size(), 0u);
    }
    // The suffix is added only when the model counted such states, so rows without them print
    // nothing extra.
    const std::string strReplacementNames =
        result.nReplacementNameStates == 0
            ? std::string()
            : ", " + std::to_string(result.nReplacementNameStates) + " with a replacement's own name";
    std::printf("[ crash    ] %-44s %5lld power-cut states, %3lld interrupts, %4zu calls%s\n", row.strName.c_str(),
                result.nStates, result.nInterruptStates, m_recorder.Log().size(), strReplacementNames.c_str());
    RecordProperty("crash_states", std::to_string(result.nStates));
    RecordProperty("interrupt_states", std::to_string(result.nInterruptStates));
    // nBrokenPromises counts every state that broke a promise, while findings lists only the first
    // ones, each reported on its own.
    EXPECT_EQ(result.nBrokenPromises, 0);
    for (const std::string& strFinding : result.findings)
        ADD_FAILURE() << strFinding;
    // The whole call log is printed once when anything failed, so each finding can be traced to
    // the call it followed.
    if (!result.findings.empty()) {
        std::string strLog;
        for (const RecordedCall& call : m_recorder.Log())
            strLog += CRecordingFileLayer::Describe(call) + "\n";
        ADD_FAILURE() << "the calls:\n" << strLog;
    }
}

INSTANTIATE_TEST_SUITE_P(JobKinds, CrashModel, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<CrashCase>& param) { return param.param.strName; });

}  // namespace
