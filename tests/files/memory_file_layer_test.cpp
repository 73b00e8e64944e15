// The file system held in memory, which the fuzz targets run the jobs in, must
// answer as the system does wherever the jobs call it: the same calls on a real
// folder and on the model give the same results, and whole jobs end the same way.

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/file_layer.h"
#include "testkit/faulty_file_layer.h"
#include "testkit/memory_file_layer.h"
#include "tests/support/job_output.h"
#include "tests/support/job_test_support.h"

namespace {

// Adds nothing to CPosixFileLayer; it gives the test a layer that makes the real system calls.
class CSystemLayer final : public CPosixFileLayer {};

// umask can only be read by setting it, so the old mask is put back at once. With a mask of 027,
// umask(022) returns 027 and the second call restores it.
mode_t ProcessUmask()
{
    const mode_t nMask = umask(022);
    umask(nMask);
    return nMask;
}

// Runs the same calls on any layer in folder strFolder and writes down what each answered:
// a descriptor as "fd", a failure as its errno's name, data as its text.
class CCallScript {
public:
    CCallScript(IFileLayer& layer, std::string strFolder) : m_layer(layer), m_strFolder(std::move(strFolder)) {}

    // The two layers are compared by the whole vector, so each step's order and text matter as
    // much as its result; a step expected to fail records its errno name.
    std::vector<std::string> Run()
    {
        const int nA = File("create", Open("a", O_WRONLY | O_CREAT | O_EXCL, 0640));
        Note("write", m_layer.Write(nA, "hello", 5));
        // O_EXCL on a name that exists fails with EEXIST on the system, and the memory layer must
        // give the same name.
        File("create again", Open("a", O_WRONLY | O_CREAT | O_EXCL, 0640));
        File("open missing", Open("missing", O_RDONLY, 0));
        File("create in missing folder", Open("none/x", O_WRONLY | O_CREAT, 0600));
        char szBuffer[64] = {};
        Note("read write-only", m_layer.Read(nA, szBuffer, sizeof szBuffer));
        // A duplicate shares the file offset, so the "!" lands after "hello" and both descriptors
        // see a size of 6.
        const int nCopy = File("duplicate", m_layer.Duplicate(nA));
        Note("write through the copy", m_layer.Write(nCopy, "!", 1));
        Note("size after both", SizeOf(nA));
        Note("seek before start", m_layer.Seek(nA, -1, SEEK_SET));
        Note("seek to end", m_layer.Seek(nA, 0, SEEK_END));
        // The mode includes the file type bits and is written out in decimal; the permission bits
        // depend on the umask, which is why the memory layer is given the process's umask.
        Note("mode", ModeOf(nA));
        Note("close", m_layer.Close(nA));
        Note("close copy", m_layer.Close(nCopy));
        Note("close twice", m_layer.Close(nCopy));

        // The unnamed file has no name until LinkFileAt; the second LinkFileAt targets "a", which
        // already exists.
        const int nUnnamed = File("unnamed", m_layer.OpenAt(AT_FDCWD, m_strFolder.c_str(), O_TMPFILE | O_WRONLY, 0600));
        Note("write unnamed", m_layer.Write(nUnnamed, "unnamed", 7));
        Note("name it", m_layer.LinkFileAt(nUnnamed, AT_FDCWD, Path("b").c_str()));
        Note("name it where a name is taken", m_layer.LinkFileAt(nUnnamed, AT_FDCWD, Path("a").c_str()));
        Note("close named", m_layer.Close(nUnnamed));
        Note("read named", Contents("b"));

        // Opened before the rename, so this descriptor keeps the replaced file: it still reads
        // "hello!" while the name "a" now gives "unnamed".
        const int nOld = File("open old", Open("a", O_RDONLY, 0));
        Note("rename over", Rename("b", "a", 0));
        Note("old name gone", Status("b"));
        Note("replaced file read by its name", Contents("a"));
        Note("replaced file read through an old descriptor", ReadAll(nOld));
        Note("close old", m_layer.Close(nOld));

        Note("rename missing", Rename("missing", "c", 0));
        Note("rename onto a name taken, not replacing", Rename("a", "a", RENAME_NOREPLACE));
        Note("rename to a free name, not replacing", Rename("a", "c", RENAME_NOREPLACE));
        Note("moved name read", Contents("c"));
        Note("rename back", Rename("c", "a", 0));
        // UnlinkAt without AT_REMOVEDIR, aimed at a folder; only the errno name is compared.
        Note("unlink folder", m_layer.UnlinkAt(AT_FDCWD, m_strFolder.c_str()));
        Note("unlink missing", m_layer.UnlinkAt(AT_FDCWD, Path("missing").c_str()));
        Note("access", m_layer.AccessAt(AT_FDCWD, Path("a").c_str(), F_OK));
        Note("access missing", m_layer.AccessAt(AT_FDCWD, Path("missing").c_str(), F_OK));
        Note("read link of a file", m_layer.ReadLinkAt(AT_FDCWD, Path("a").c_str(), szBuffer, sizeof szBuffer));
        File("folder as file", Open("a/x", O_RDONLY, 0));

        // A folder descriptor can be synced but not read, and the memory layer must answer both
        // steps the way the system does.
        const int nFolder =
            File("open folder", m_layer.OpenAt(AT_FDCWD, m_strFolder.c_str(), O_RDONLY | O_DIRECTORY, 0));
        Note("sync folder", m_layer.FileSync(nFolder));
        Note("read folder", m_layer.Read(nFolder, szBuffer, sizeof szBuffer));
        Note("close folder", m_layer.Close(nFolder));
        File("file as folder", Open("a", O_RDONLY | O_DIRECTORY, 0));
        File("folder for writing", m_layer.OpenAt(AT_FDCWD, m_strFolder.c_str(), O_WRONLY, 0));

        // The status flags are read back before O_APPEND is added, so the access mode noted is the
        // one the descriptor was opened with; the append then lands after the existing bytes.
        const int nAppend = File("open to append", Open("a", O_WRONLY, 0));
        const int nFlags = m_layer.GetStatusFlags(nAppend);
        Note("access mode", nFlags & O_ACCMODE);
        Note("set append", m_layer.SetStatusFlags(nAppend, nFlags | O_APPEND));
        Note("append", m_layer.Write(nAppend, "+", 1));
        Note("chmod", m_layer.FileChmod(nAppend, 0604));
        Note("mode after chmod", ModeOf(nAppend));
        Note("sync", m_layer.FileSync(nAppend));
        Note("close appended", m_layer.Close(nAppend));
        Note("appended", Contents("a"));

        // Truncating empties the file but leaves the 0604 mode set by FileChmod above.
        const int nTruncated = File("truncate", Open("a", O_WRONLY | O_TRUNC, 0));
        Note("size after truncation", SizeOf(nTruncated));
        Note("mode kept", ModeOf(nTruncated));
        Note("close truncated", m_layer.Close(nTruncated));
        Note("unlink", m_layer.UnlinkAt(AT_FDCWD, Path("a").c_str()));
        Note("gone", Status("a"));
        // Runs after "a" is gone; it relies on the "sub" folder each test made before the script.
        RunInFolderDescriptors();
        return m_notes;
    }

    // The folder "sub", which the caller made: names looked up from its descriptor
    // stay in it when its path is renamed; one opened as a place only names files.
    void RunInFolderDescriptors()
    {
        // nSub keeps pointing at the folder after the rename below, so names looked up through it
        // stay in the folder now called "moved".
        const int nSub = File("open folder", Open("sub", O_RDONLY | O_DIRECTORY, 0));
        const int nInSub = File("create through it", m_layer.OpenAt(nSub, "x", O_WRONLY | O_CREAT | O_EXCL, 0600));
        Note("write there", m_layer.Write(nInSub, "in sub", 6));
        Note("close there", m_layer.Close(nInSub));
        Note("rename the folder", Rename("sub", "moved", 0));
        Note("old path", Status("sub/x"));
        struct stat status {};
        Note("status through it", m_layer.StatusAt(nSub, "x", &status, AT_SYMLINK_NOFOLLOW));
        Note("status of a missing name through it", m_layer.StatusAt(nSub, "none", &status, 0));
        const int nUnnamed = File("unnamed through it", m_layer.OpenAt(nSub, ".", O_TMPFILE | O_WRONLY, 0600));
        Note("write unnamed", m_layer.Write(nUnnamed, "unnamed", 7));
        Note("name it through it", m_layer.LinkFileAt(nUnnamed, nSub, "y"));
        Note("close unnamed", m_layer.Close(nUnnamed));
        // The first attempt must refuse because "x" exists; the plain rename then puts the newly
        // named file over "x", which moved/x reads back.
        Note("rename through it, not replacing", m_layer.RenameAt(nSub, "y", nSub, "x", RENAME_NOREPLACE));
        Note("rename through it", m_layer.RenameAt(nSub, "y", nSub, "x", 0));
        Note("renamed file read by the folder's new path", Contents("moved/x"));
        Note("access through it", m_layer.AccessAt(nSub, "x", W_OK));
        Note("sync folder", m_layer.FileSync(nSub));
        Note("rename a folder into itself", Rename("moved", "moved/inner", 0));
        const int nFile = File("open a file", Open("moved/x", O_RDONLY, 0));
        File("a file as the folder", m_layer.OpenAt(nFile, "z", O_RDONLY, 0));
        Note("close the file", m_layer.Close(nFile));
        Note("close folder", m_layer.Close(nSub));

        // An O_PATH descriptor names a place without opening the folder for I/O; the steps below
        // compare which calls each layer refuses through it and which name files through it.
        const int nPlace = File("open folder as a place", Open("moved", O_PATH | O_DIRECTORY, 0));
        const int nFlags = m_layer.GetStatusFlags(nPlace);
        Note("opened as a place", std::string((nFlags & O_PATH) == O_PATH ? "yes" : "no"));
        Note("sync a place", m_layer.FileSync(nPlace));
        Note("read a place", m_layer.Read(nPlace, &status, 1));
        // Records only whether the place is a folder, not the full mode number.
        Note("status of a place", std::string(S_ISDIR(ModeOf(nPlace)) ? "folder" : "other"));
        const int nMade =
            File("create through a place", m_layer.OpenAt(nPlace, "p", O_WRONLY | O_CREAT | O_EXCL, 0600));
        Note("close made", m_layer.Close(nMade));
        Note("unlink through a place", m_layer.UnlinkAt(nPlace, "p"));
        Note("unlink through it", m_layer.UnlinkAt(nPlace, "x"));
        Note("close place", m_layer.Close(nPlace));
        // Uses the number closed just above as the folder, so both layers must refuse a descriptor
        // that no longer refers to anything.
        File("descriptor of nothing as the folder", m_layer.OpenAt(nPlace, "x", O_RDONLY, 0));
    }

private:
    std::string Path(const std::string& strName) const { return m_strFolder + "/" + strName; }

    // Every open by name adds O_CLOEXEC, on both layers alike.
    int Open(const std::string& strName, int nFlags, mode_t nMode)
    {
        return m_layer.OpenAt(AT_FDCWD, Path(strName).c_str(), nFlags | O_CLOEXEC, nMode);
    }

    int Rename(const std::string& strFrom, const std::string& strTo, unsigned nFlags)
    {
        return m_layer.RenameAt(AT_FDCWD, Path(strFrom).c_str(), AT_FDCWD, Path(strTo).c_str(), nFlags);
    }

    // A call's answer: its value, or the name of its errno when it failed.
    template <typename T>
    T Note(const std::string& strStep, T nResult)
    {
        // errno is read only for a negative result, right after the call and before any other
        // layer call can change it; strerrorname_np gives the constant's name, such as "ENOENT",
        // which does not depend on the locale.
        m_notes.push_back(strStep + ": " + (nResult >= 0 ? std::to_string(nResult) : strerrorname_np(errno)));
        return nResult;
    }

    // The same for a call that gives a descriptor, whose number may differ.
    int File(const std::string& strStep, int nFile)
    {
        // Descriptor numbers may differ between the two layers, so a success is written as "fd"
        // rather than as its number.
        m_notes.push_back(strStep + ": " + (nFile >= 0 ? "fd" : strerrorname_np(errno)));
        return nFile;
    }

    void Note(const std::string& strStep, const std::string& strText) { m_notes.push_back(strStep + ": " + strText); }

    long SizeOf(int nFile)
    {
        struct stat status {};
        // Returns -1 when FileStatus fails, which Note then writes as the errno name.
        return m_layer.FileStatus(nFile, &status) == 0 ? static_cast<long>(status.st_size) : -1;
    }

    long ModeOf(int nFile)
    {
        struct stat status {};
        return m_layer.FileStatus(nFile, &status) == 0 ? static_cast<long>(status.st_mode) : -1;
    }

    int Status(const std::string& strName)
    {
        struct stat status {};
        return m_layer.StatusAt(AT_FDCWD, Path(strName).c_str(), &status, 0);
    }

    std::string ReadAll(int nFile)
    {
        std::string strText;
        char szBuffer[16];
        ssize_t nRead = 0;
        // Reads in 16-byte pieces until Read returns 0; an error replaces the text read so far
        // with "error " and the errno name.
        while ((nRead = m_layer.Read(nFile, szBuffer, sizeof szBuffer)) > 0)
            strText.append(szBuffer, static_cast<size_t>(nRead));
        return nRead < 0 ? std::string("error ") + strerrorname_np(errno) : strText;
    }

    std::string Contents(const std::string& strName)
    {
        const int nFile = Open(strName, O_RDONLY, 0);
        // A name that cannot be opened gives its errno name in place of contents.
        if (nFile < 0)
            return strerrorname_np(errno);
        const std::string strText = ReadAll(nFile);
        m_layer.Close(nFile);
        return strText;
    }

    IFileLayer& m_layer;
    std::string m_strFolder;
    std::vector<std::string> m_notes;
};

TEST(MemoryFileLayer, AnswersEveryCallAsTheSystemDoes)
{
    CTempFolder folder;
    ASSERT_EQ(mkdir((folder / "sub").c_str(), 0755), 0);
    CSystemLayer system;
    // The real run comes first and the memory run is compared to its notes; both start from the
    // same folder holding only "sub".
    const std::vector<std::string> onDisk = CCallScript(system, folder.Path()).Run();

    CMemoryFileLayer::Options options;
    options.nUmask = ProcessUmask();
    CMemoryFileLayer memory(options);
    memory.MakeFolder("/m", 0755);
    memory.MakeFolder("/m/sub", 0755);
    EXPECT_EQ(CCallScript(memory, "/m").Run(), onDisk);
    // No descriptor may stay open in the memory layer, which shows that the script closed every
    // descriptor it opened.
    EXPECT_EQ(memory.OpenDescriptors(), 0u);
}

// A file opened with O_TMPFILE is counted until its last descriptor closes, and the folder never
// lists it since it never got a name.
TEST(MemoryFileLayer, UnnamedFileLivesAsLongAsItsDescriptors)
{
    CMemoryFileLayer memory;
    memory.MakeFolder("/m", 0755);
    const int nFile = memory.OpenAt(AT_FDCWD, "/m", O_TMPFILE | O_WRONLY, 0600);
    ASSERT_GE(nFile, 0);
    const int nCopy = memory.Duplicate(nFile);
    EXPECT_EQ(memory.RegularFiles(), 1u);
    memory.Close(nFile);
    EXPECT_EQ(memory.RegularFiles(), 1u);
    memory.Close(nCopy);
    EXPECT_EQ(memory.RegularFiles(), 0u);
    EXPECT_TRUE(memory.Entries("/m").empty());
}

// A name given to a file whose writes were never flushed: after a power loss the
// name could stand for a file without its data.
TEST(MemoryFileLayer, CountsPlacementsOfUnflushedFiles)
{
    CMemoryFileLayer memory;
    memory.MakeFolder("/m", 0755);
    // Both rounds reuse the same names; the second rename replaces /m/final from the first round.
    // Only the unflushed round's placement is counted, giving 0 and then 1.
    for (bool bFlush : {true, false}) {
        const int nFile = memory.OpenAt(AT_FDCWD, "/m/part", O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_EQ(memory.Write(nFile, "data", 4), 4);
        if (bFlush)
            memory.FileSync(nFile);
        memory.Close(nFile);
        ASSERT_EQ(memory.RenameAt(AT_FDCWD, "/m/part", AT_FDCWD, "/m/final", 0), 0);
        EXPECT_EQ(memory.UnflushedPlacements(), bFlush ? 0 : 1);
    }
}

// With both options off, unnamed files fail with EOPNOTSUPP, /proc/self/fd cannot be looked up,
// and naming an open file through LinkFileAt fails with ENOENT.
TEST(MemoryFileLayer, RefusesWhatTheOptionsTakeAway)
{
    CMemoryFileLayer::Options options;
    options.bUnnamedFiles = false;
    options.bDescriptorLinks = false;
    CMemoryFileLayer memory(options);
    memory.MakeFolder("/m", 0755);
    EXPECT_EQ(memory.OpenAt(AT_FDCWD, "/m", O_TMPFILE | O_WRONLY, 0600), -1);
    EXPECT_EQ(errno, EOPNOTSUPP);
    struct stat status {};
    EXPECT_EQ(memory.StatusAt(AT_FDCWD, "/proc/self/fd", &status, 0), -1);
    const int nFile = memory.OpenAt(AT_FDCWD, "/m/a", O_WRONLY | O_CREAT, 0600);
    EXPECT_EQ(memory.LinkFileAt(nFile, AT_FDCWD, "/m/b"), -1);
    EXPECT_EQ(errno, ENOENT);
    memory.Close(nFile);
}

struct JobCase {
    const char* pszName;
    int32_t nMethod;
    Direction direction;
    bool bEarlierDestination;
    bool bUnnamedFiles;
    bool bTrailerlessSource;  // decrypting a plain file: refused
};

const JobCase kJobCases[] = {
    {"EncryptMethod0New", 0, Direction::Encrypt, false, true, false},
    {"EncryptMethod1Replacing", 1, Direction::Encrypt, true, true, false},
    {"EncryptMethod2NamedPart", 2, Direction::Encrypt, true, false, false},
    {"DecryptMethod0Replacing", 0, Direction::Decrypt, true, true, false},
    {"DecryptMethod2NamedPart", 2, Direction::Decrypt, false, false, false},
    {"DecryptWithoutTrailerRefused", 1, Direction::Decrypt, true, true, true},
};

// The defaulted == compares all four fields; nMode includes the file type bits and stays 0 when
// there is no output.
struct JobEnding {
    std::vector<int> messages;
    Bytes output;
    mode_t nMode = 0;
    bool bOutput = false;

    bool operator==(const JobEnding&) const = default;
};

void PrintTo(const JobEnding& ending, std::ostream* pStream)
{
    *pStream << "messages " << testing::PrintToString(ending.messages) << ", output of " << ending.output.size()
             << " bytes, mode " << std::oct << ending.nMode;
}

// The source is 40,000 bytes: two chunks for every method.
Bytes JobSource(const JobCase& row)
{
    const Bytes plain = PatternBytes(40000, 7);
    if (row.direction == Direction::Encrypt || row.bTrailerlessSource)
        return plain;
    // Encrypted with the same password and type index that both endings pass to the job, so the
    // job can decrypt it.
    return EncryptedBytes(plain, "memory", TypeIndex(3), MethodWithNumber(row.nMethod));
}

const Bytes kEarlier = {'o', 'l', 'd'};

JobEnding EndingOnDisk(const JobCase& row, const Bytes& source)
{
    CTempFolder folder;
    WriteFile(folder / "source", source);
    // chmod after WriteFile sets each mode exactly whatever the umask, matching the modes PutFile
    // gives the memory copies.
    chmod((folder / "source").c_str(), 0640);
    if (row.bEarlierDestination) {
        WriteFile(folder / "output", kEarlier);
        chmod((folder / "output").c_str(), 0604);
    }
    CFaultyFileLayer layer;
    layer.bNoUnnamedFiles = !row.bUnnamedFiles;
    CRecordingHost host;
    // The job's outcome is not kept; the comparison rests on the shown messages and on the file
    // left at "output".
    RunOneJob(MakeSettings(folder / "source", folder / "output", "memory", TypeIndex(3), MethodWithNumber(row.nMethod),
                           row.direction),
              host, layer);
    JobEnding ending;
    ending.messages = host.MessageIds();
    struct stat status {};
    ending.bOutput = stat((folder / "output").c_str(), &status) == 0;
    if (ending.bOutput) {
        ending.output = ReadFile(folder / "output");
        ending.nMode = status.st_mode;
    }
    return ending;
}

JobEnding EndingInMemory(const JobCase& row, const Bytes& source)
{
    CMemoryFileLayer::Options options;
    options.nUmask = ProcessUmask();
    options.bUnnamedFiles = row.bUnnamedFiles;
    // The memory layer runs as the process's effective user, who also owns the files PutFile
    // makes, so permission checks match those on disk.
    options.nUser = geteuid();
    CMemoryFileLayer memory(options);
    memory.MakeFolder("/m", 0755);
    memory.PutFile("/m/source", source, 0640, geteuid(), getegid());
    if (row.bEarlierDestination)
        memory.PutFile("/m/output", kEarlier, 0604, geteuid(), getegid());
    CRecordingHost host;
    RunOneJob(
        MakeSettings("/m/source", "/m/output", "memory", TypeIndex(3), MethodWithNumber(row.nMethod), row.direction),
        host, memory);
    JobEnding ending;
    ending.messages = host.MessageIds();
    struct stat status {};
    ending.bOutput = memory.GetFile("/m/output", ending.output, status);
    ending.nMode = ending.bOutput ? status.st_mode : 0;
    EXPECT_EQ(memory.OpenDescriptors(), 0u);
    // /m holds only the source, plus the output when there is one, so no temporary of the job may
    // be left in memory.
    EXPECT_EQ(memory.Entries("/m").size(), ending.bOutput ? 2u : 1u);
    return ending;
}

class MemoryJob : public testing::TestWithParam<JobCase> {};

TEST_P(MemoryJob, EndsAsOnDisk)
{
    const Bytes source = JobSource(GetParam());
    // The same source bytes feed both runs, so any difference lies in how each layer answered the
    // job's calls.
    EXPECT_EQ(EndingInMemory(GetParam(), source), EndingOnDisk(GetParam(), source));
}

INSTANTIATE_TEST_SUITE_P(Jobs, MemoryJob, testing::ValuesIn(kJobCases),
                         [](const testing::TestParamInfo<JobCase>& row) { return std::string(row.param.pszName); });

}  // namespace
