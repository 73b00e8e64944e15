// -r with --to-dir: a table of trees, each with the outputs it must give, the
// lines it must say and its summary; what encrypt made, decrypt -r gives back
// byte for byte. And a single job without DESTINATION.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/cli_runner.h"
#include "tests/support/job_test_support.h"

namespace {

// The password for every run in both fixtures; RecursionRules::RunIn can take another one per
// call.
const char kPassword[] = "folders";

// Every path under strRoot, relative to it, folders with a trailing slash, sorted.
std::vector<std::string> TreeOf(const std::string& strRoot)
{
    // recursive_directory_iterator does not enter symlinked folders by default, so a link to a
    // folder is listed once and its target's contents are not.
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(strRoot)) {
        std::string strPath = std::filesystem::relative(entry.path(), strRoot).string();
        // is_directory follows the link, so the symlink test keeps a link to a folder from getting
        // the trailing slash that marks real folders.
        if (entry.is_directory() && !entry.is_symlink())
            strPath += "/";
        paths.push_back(strPath);
    }
    // Sorting makes the comparison with a row's outputs, and of two trees with each other,
    // independent of directory order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

mode_t ModeOf(const std::string& strPath)
{
    struct stat status {};
    // Keeps the permission, setuid, setgid and sticky bits. A path that stat cannot reach gives 0.
    return stat(strPath.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// One row of the table. makeTree runs once in and out exist, and the sources follow the options on
// the command line.
struct TreeCase {
    const char* pszName;
    // Makes the tree in the test's folder (in/docs, and whatever else the row needs).
    std::function<void(const std::string& strRoot)> makeTree;
    std::vector<std::string> sources;  // relative to the test's folder
    std::vector<std::string> options;  // after "encrypt -r -d out"
    std::vector<std::string> outputs;  // TreeOf(out) afterwards
    std::vector<std::string> lines;    // each must be a line of stderr ("" + ROOT/ stands for the folder)
    std::string strSummary;            // the last line
    int nExit = 0;
    bool bRoundTrip = true;  // decrypt -r of out/docs gives in/docs back, less what was skipped
};

// ASSERT_EQ in a void helper returns only from this helper, so a caller such as makeTree goes on
// after a failed mkdir. The failure is still recorded.
void Folder(const std::string& strPath, mode_t nMode = 0755)
{
    ASSERT_EQ(mkdir(strPath.c_str(), nMode), 0) << strPath;
}

std::vector<TreeCase> TreeCases()
{
    return {
        {"NestedFolders",
         [](const std::string& strRoot) {
             // Parents come before children, because mkdir makes one level only. The folder empty
             // stays empty, so the output must keep an empty folder too.
             for (const char* pszFolder : {"in/docs", "in/docs/empty", "in/docs/sub", "in/docs/sub/deeper"})
                 Folder(strRoot + "/" + pszFolder);
             WriteFile(strRoot + "/in/docs/a", PatternBytes(70000, 1));
             WriteFile(strRoot + "/in/docs/sub/b", PatternBytes(1, 2));
             // A zero-length file must still give c.enc, and the round trip must give back an
             // empty file.
             WriteFile(strRoot + "/in/docs/sub/deeper/c", {});
         },
         {"in/docs"},
         {},
         {"docs/", "docs/a.enc", "docs/empty/", "docs/sub/", "docs/sub/b.enc", "docs/sub/deeper/",
          "docs/sub/deeper/c.enc"},
         {"in/docs/sub/b -> out/docs/sub/b.enc: done"},
         "3 done, 0 failed",
         0,
         true},
        {"SymlinkToAFolderIsSkipped",
         [](const std::string& strRoot) {
             Folder(strRoot + "/in/docs");
             Folder(strRoot + "/elsewhere");
             WriteFile(strRoot + "/elsewhere/secret", PatternBytes(10, 3));
             WriteFile(strRoot + "/in/docs/a", PatternBytes(10, 4));
             // The link target is relative to the link's own folder, in/docs, so it points at
             // elsewhere beside in. The file secret must not appear in out.
             ASSERT_EQ(symlink("../../elsewhere", (strRoot + "/in/docs/link").c_str()), 0);
         },
         {"in/docs"},
         {},
         {"docs/", "docs/a.enc"},
         {"in/docs/link: a symbolic link inside a folder is not followed: it is skipped"},
         "1 done, 1 skipped, 0 failed",
         0,
         false},
        {"FifoIsSkippedUnopened",
         [](const std::string& strRoot) {
             Folder(strRoot + "/in/docs");
             WriteFile(strRoot + "/in/docs/a", PatternBytes(10, 5));
             // The pipe has no writer, so opening it for reading would wait. The row expects it
             // skipped without being opened.
             ASSERT_EQ(mkfifo((strRoot + "/in/docs/pipe").c_str(), 0600), 0);
         },
         {"in/docs"},
         {},
         {"docs/", "docs/a.enc"},
         {"in/docs/pipe: a FIFO, socket or device is not read: it is skipped"},
         "1 done, 1 skipped, 0 failed",
         0,
         false},
        {"NameWithANewline",
         [](const std::string& strRoot) {
             Folder(strRoot + "/in/docs");
             // The expected line has a backslash and n where the name has a newline, while the
             // output file keeps the real newline in its name.
             WriteFile(strRoot + "/in/docs/two\nlines", PatternBytes(300, 6));
         },
         {"in/docs"},
         {},
         {"docs/", "docs/two\nlines.enc"},
         {"in/docs/two\\nlines -> out/docs/two\\nlines.enc: done"},
         "1 done, 0 failed",
         0,
         true},
        {"ExistingOutputIsKept",
         [](const std::string& strRoot) {
             Folder(strRoot + "/in/docs");
             WriteFile(strRoot + "/in/docs/a", PatternBytes(10, 7));
             WriteFile(strRoot + "/in/docs/b", PatternBytes(10, 8));
             Folder(strRoot + "/out/docs");
             // a.enc is four bytes and not an encrypted file, so the round trip is off. b is still
             // encrypted, and the kept a.enc alone makes the exit 1.
             WriteFile(strRoot + "/out/docs/a.enc", {'m', 'i', 'n', 'e'});
         },
         {"in/docs"},
         {},
         {"docs/", "docs/a.enc", "docs/b.enc"},
         {"out/docs/a.enc: the destination file exists already and is kept as it is"},
         "1 done, 1 failed (destinations that exist were kept: --force-overwrite replaces them)",
         1,
         false},
        {"ReadOnlySourceFolder",
         [](const std::string& strRoot) {
             Folder(strRoot + "/in/docs");
             Folder(strRoot + "/in/docs/ro");
             WriteFile(strRoot + "/in/docs/ro/r", PatternBytes(5000, 9));
             // Only write permission is removed, so the walk can still read ro. The round trip
             // then compares back/docs/ro's mode with in/docs/ro's 0555.
             ASSERT_EQ(chmod((strRoot + "/in/docs/ro").c_str(), 0555), 0);
         },
         {"in/docs"},
         {},
         {"docs/", "docs/ro/", "docs/ro/r.enc"},
         {},
         "1 done, 0 failed",
         0,
         true},
        {"LinkGivenAsASourceIsFollowed",
         [](const std::string& strRoot) {
             Folder(strRoot + "/in/docs");
             WriteFile(strRoot + "/in/docs/a", PatternBytes(10, 10));
             // The source names the link, and the expected output is named after the link
             // (papers), not after its target.
             ASSERT_EQ(symlink("docs", (strRoot + "/in/papers").c_str()), 0);
         },
         {"in/papers"},
         {},
         {"papers/", "papers/a.enc"},
         {},
         "1 done, 0 failed",
         0,
         false},
        {"FilesAndFoldersTogetherAndTheDestinationInside",
         [](const std::string& strRoot) {
             Folder(strRoot + "/in/docs");
             WriteFile(strRoot + "/in/docs/a", PatternBytes(10, 11));
             WriteFile(strRoot + "/in/single", PatternBytes(10, 12));
             // out becomes a link into in/docs, so the destination lies inside a source tree and
             // must be recognised through the link. The folder itself is made after the link, at
             // its real path.
             ASSERT_EQ(rmdir((strRoot + "/out").c_str()), 0);
             ASSERT_EQ(symlink("in/docs/out", (strRoot + "/out").c_str()), 0);
             Folder(strRoot + "/in/docs/out");
         },
         {"in/docs", "in/single"},
         {},
         {"docs/", "docs/a.enc", "single.enc"},
         {"in/docs/out: this is the destination folder itself: it is skipped"},
         "2 done, 1 skipped, 0 failed",
         0,
         false},
    };
}

class Recursion : public testing::TestWithParam<TreeCase> {
protected:
    // Rows give paths relative to this folder. RunIn makes it the program's working folder, so
    // "out" and "in/docs" resolve there.
    std::string Root() const { return m_folder.Path(); }

    CliResult RunIn(std::vector<std::string> args)
    {
        CliRun run;
        run.args = std::move(args);
        run.pszPassword = kPassword;
        run.strFolder = Root();
        return RunCli(run);
    }

    CTempFolder m_folder;
};

TEST_P(Recursion, MakesTheTreeAgain)
{
    const TreeCase& row = GetParam();
    // in and out exist before makeTree runs, which is why the destination-inside row must rmdir
    // out before it can put a link there.
    Folder(Root() + "/in");
    Folder(Root() + "/out");
    row.makeTree(Root());
    std::vector<std::string> args{"encrypt", "-r", "-d", "out"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    args.insert(args.end(), row.sources.begin(), row.sources.end());
    const CliResult result = RunIn(args);

    EXPECT_EQ(result.nExit, row.nExit) << result.strErr;
    EXPECT_EQ(TreeOf(Root() + "/out"), row.outputs) << result.strErr;
    for (const std::string& strLine : row.lines)
        EXPECT_NE(result.strErr.find("zeltacrypt-cli: " + strLine + "\n"), std::string::npos) << strLine << " in\n"
                                                                                              << result.strErr;
    // The summary is taken from the last program-prefixed line to the end of stderr, so it must be
    // the final message and end with a newline.
    EXPECT_EQ(result.strErr.substr(result.strErr.rfind("zeltacrypt-cli: ")),
              "zeltacrypt-cli: " + row.strSummary + "\n");
    if (!row.bRoundTrip)
        return;

    Folder(Root() + "/back");
    // Only out/docs is decrypted into back, so rows whose sources are not in/docs, or that skip
    // entries, set bRoundTrip to false.
    const CliResult back = RunIn({"decrypt", "-q", "-r", "-d", "back", "out/docs"});
    EXPECT_EQ(back.nExit, 0) << back.strErr;
    EXPECT_EQ(TreeOf(Root() + "/back/docs"), TreeOf(Root() + "/in/docs"));
    // The two listings have already been compared equal. Folders are then compared by mode and
    // files by content.
    for (const std::string& strPath : TreeOf(Root() + "/in/docs")) {
        if (strPath.back() == '/')
            EXPECT_EQ(ModeOf(Root() + "/back/docs/" + strPath), ModeOf(Root() + "/in/docs/" + strPath)) << strPath;
        else
            EXPECT_EQ(ReadFile(Root() + "/back/docs/" + strPath), ReadFile(Root() + "/in/docs/" + strPath)) << strPath;
    }
}

// The row's pszName becomes the test name's suffix.
INSTANTIATE_TEST_SUITE_P(Trees, Recursion, testing::ValuesIn(TreeCases()),
                         [](const testing::TestParamInfo<TreeCase>& row) { return std::string(row.param.pszName); });

class RecursionRules : public testing::Test {
protected:
    CliResult RunIn(std::vector<std::string> args, const char* pszPassword = kPassword)
    {
        CliRun run;
        run.args = std::move(args);
        run.pszPassword = pszPassword;
        run.strFolder = m_folder.Path();
        return RunCli(run);
    }
    std::string At(const std::string& strName) const { return m_folder / strName; }

    CTempFolder m_folder;
};

// Decrypting a tree leaves out what was never encrypted, by name, and fails
// only where a file's trailer refuses the password.
TEST_F(RecursionRules, DecryptSkipsFilesWithoutATrailer)
{
    Folder(At("enc"));
    Folder(At("out"));
    WriteFile(At("plain"), PatternBytes(100, 1));
    // a.enc and other.enc come from the same plain file but with different passwords. The decrypt
    // below uses kPassword, which fits only a.enc.
    ASSERT_EQ(RunIn({"encrypt", "-q", "plain", "enc/a.enc"}).nExit, 0);
    ASSERT_EQ(RunIn({"encrypt", "-q", "plain", "enc/other.enc"}, "another").nExit, 0);
    WriteFile(At("enc/notes.txt"), PatternBytes(100, 2));

    // notes.txt was never encrypted, so it is expected to be skipped. other.enc is expected to
    // fail, and the run's exit is 1.
    const CliResult result = RunIn({"decrypt", "-r", "-d", "out", "enc"});
    EXPECT_EQ(result.nExit, 1) << result.strErr;
    EXPECT_NE(result.strErr.find("enc/notes.txt: the file has no recognised trailer: it is skipped\n"),
              std::string::npos)
        << result.strErr;
    EXPECT_NE(result.strErr.find("enc/other.enc: the source file was encrypted with another password"),
              std::string::npos)
        << result.strErr;
    // The output keeps the enc folder under out and drops .enc from a's name. The failed other.enc
    // leaves nothing behind.
    EXPECT_EQ(TreeOf(At("out")), (std::vector<std::string>{"enc/", "enc/a"}));
    EXPECT_EQ(ReadFile(At("out/enc/a")), PatternBytes(100, 1));
    EXPECT_NE(result.strErr.find("zeltacrypt-cli: 1 done, 1 skipped, 1 failed\n"), std::string::npos) << result.strErr;
}

// -r without --to-dir is wrong usage; without -r a folder is refused as before.
TEST_F(RecursionRules, NeedsToDirAndFoldersNeedIt)
{
    Folder(At("docs"));
    const CliResult noFolder = RunIn({"encrypt", "-r", "docs"});
    // Exit 2 marks wrong usage, apart from exit 1 for a job that failed.
    EXPECT_EQ(noFolder.nExit, 2);
    EXPECT_EQ(noFolder.strErr, "zeltacrypt-cli: --recursive needs --to-dir DIR (try 'zeltacrypt-cli --help')\n");
    Folder(At("out"));
    // Without -r the folder is opened as a source file and fails there, with the system's error
    // text appended.
    const CliResult noRecursion = RunIn({"encrypt", "-d", "out", "docs"});
    EXPECT_EQ(noRecursion.nExit, 1);
    EXPECT_NE(noRecursion.strErr.find("docs: the source file cannot be opened for reading: Is a directory"),
              std::string::npos)
        << noRecursion.strErr;
}

// A tree deeper than the descriptors the process may hold: each folder is opened
// again from its parent when it is needed.
TEST_F(RecursionRules, DeepTreeUnderALowDescriptorLimit)
{
    std::string strPath = At("deep");
    Folder(strPath);
    // 60 nested levels, each with a file, against the limit of 40 descriptors set below. Holding
    // every ancestor folder open at once would pass that limit.
    for (int k = 0; k < 60; ++k) {
        strPath += "/d";
        Folder(strPath);
        WriteFile(strPath + "/f", PatternBytes(10, static_cast<uint32_t>(k)));
    }
    Folder(At("out"));
    CliRun run;
    run.strProgram = "/bin/sh";
    // sh -c takes the word after the script as $0. The script lowers the limit in the shell and
    // then execs the CLI program with the remaining words as its arguments, so the program
    // inherits the limit.
    run.args = {"-c",  "ulimit -n 40 && exec \"$0\" \"$@\"", ZELTA_CLI_PROGRAM, "encrypt", "-q", "-r", "-d", "out",
                "deep"};
    run.pszPassword = kPassword;
    run.strFolder = m_folder.Path();
    const CliResult result = RunCli(run);
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    // The deepest expected output is out/deep followed by 60 levels of /d.
    std::string strDeepest = At("out/deep");
    for (int k = 0; k < 60; ++k)
        strDeepest += "/d";
    EXPECT_TRUE(PathExists(strDeepest + "/f.enc"));
}

// Without DESTINATION the output goes beside the source, under the name --to-dir
// would give it; what is there stays unless --force-overwrite.
TEST_F(RecursionRules, SingleJobWithoutDestination)
{
    WriteFile(At("report.pdf"), PatternBytes(1000, 3));
    // Without DESTINATION, report.pdf.enc is expected beside the source.
    const CliResult first = RunIn({"encrypt", "-q", "report.pdf"});
    EXPECT_EQ(first.nExit, 0) << first.strErr;
    ASSERT_TRUE(PathExists(At("report.pdf.enc")));
    const Bytes encrypted = ReadFile(At("report.pdf.enc"));

    // Moving the plain file away lets decrypt write report.pdf without meeting an existing file.
    // Its bytes are then checked against PatternBytes.
    std::filesystem::rename(At("report.pdf"), At("original.pdf"));
    const CliResult back = RunIn({"decrypt", "-q", "report.pdf.enc"});
    EXPECT_EQ(back.nExit, 0) << back.strErr;
    EXPECT_EQ(ReadFile(At("report.pdf")), PatternBytes(1000, 3));

    WriteFile(At("report.pdf.enc"), {'m', 'i', 'n', 'e'});
    // Without -q, the expected stderr is the one refusal line alone.
    const CliResult again = RunIn({"encrypt", "report.pdf"});
    EXPECT_EQ(again.nExit, 1);
    EXPECT_EQ(again.strErr,
              "zeltacrypt-cli: report.pdf.enc: the destination file exists already and is kept as it is\n");
    EXPECT_EQ(ReadFile(At("report.pdf.enc")), (Bytes{'m', 'i', 'n', 'e'}));
    const CliResult forced = RunIn({"encrypt", "-q", "--force-overwrite", "report.pdf"});
    EXPECT_EQ(forced.nExit, 0) << forced.strErr;
    // The test expects the forced output to equal the first one byte for byte, for the same source
    // and password.
    EXPECT_EQ(ReadFile(At("report.pdf.enc")), encrypted);

    // A source of - without DESTINATION is expected to end with the wrong-usage code 2.
    const CliResult fromStdin = RunIn({"encrypt", "-"});
    EXPECT_EQ(fromStdin.nExit, 2);
}

}  // namespace
