// The command line and passwords typed in an old 8-bit code page: files made
// that way decrypt with the password given as UTF-8 from every source, stderr
// says which code page matched, and --password-encoding makes such files.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include "res/message_ids.h"
#include "res/messages.h"
#include "tests/cli/cli_runner.h"
#include "tests/cli/terminal_session.h"
#include "tests/support/job_test_support.h"

namespace {

// Decrypt always puts this variable in the session's environment, with no value unless the row's
// source is Environment, so only the row decides whether the program finds a password there.
constexpr char kVariable[] = "ZELTACRYPT_PASSWORD";

// Resolves a name under vectors/ in the test data, where the encrypted files for each code page
// and the plain file they hold are kept.
std::string Shared(const std::string& strName)
{
    return TestDataPath("vectors/" + strName);
}

// One code page's shared vector: pszFile was encrypted with pszPassword written in that code page,
// and pszType and pszMethod go to -t and -m. pszWrong is a near miss: one letter spelled
// otherwise, the case of the first letter, or the last character changed.
struct SharedFile {
    const char* pszName;
    const char* pszFile;
    const char* pszType;
    const char* pszMethod;
    // The three spellings (CP1252, cp1251, WINDOWS-31J) are each passed to --password-encoding
    // exactly as written, and the encrypt tests expect every one of them to be accepted.
    const char* pszEncoding;
    const char* pszPassword;  // as typed, UTF-8
    const char* pszWrong;
};

const SharedFile kSharedFiles[] = {
    {"Cp1252", "m2-type4-cp1252.enc", "4", "2", "CP1252", "Grüße", "Grüsse"},
    {"Cp1251", "m0-type7-cp1251.enc", "7", "0", "cp1251", "пароль", "Пароль"},
    {"Cp932", "m1-type11-cp932.enc", "11", "1", "WINDOWS-31J", "パスワード", "パスワーズ"},
};

// Linear lookup by pszName. An unknown name throws invalid_argument, so a mistyped row fails its
// test instead of quietly using another file.
const SharedFile& FileRow(const std::string& strName)
{
    for (const SharedFile& file : kSharedFiles) {
        if (strName == file.pszName)
            return file;
    }
    throw std::invalid_argument(strName);
}

// File writes the password's UTF-8 bytes to a file given with -p, Environment puts them in
// kVariable, and Prompt types them at the terminal after the program asks.
enum class Source { File, Environment, Prompt };

struct DecryptCase {
    const char* pszName;
    const char* pszFile;  // a row of kSharedFiles
    Source source;
    bool bQuiet;
    // When false, the run gets pszWrong and must be refused without writing any output.
    bool bRight;  // the password, else a near miss
};

// Each code page gets right-password rows for all three sources and one wrong-password row from
// the environment. One quiet row for Cp932 at the prompt is added, giving 3 × 4 + 1 = 13 rows.
std::vector<DecryptCase> DecryptCases()
{
    std::vector<DecryptCase> rows;
    for (const SharedFile& file : kSharedFiles) {
        rows.push_back({"File", file.pszName, Source::File, false, true});
        rows.push_back({"Environment", file.pszName, Source::Environment, false, true});
        rows.push_back({"Prompt", file.pszName, Source::Prompt, false, true});
        rows.push_back({"Wrong", file.pszName, Source::Environment, false, false});
    }
    rows.push_back({"Quiet", "Cp932", Source::Prompt, true, true});
    return rows;
}

class CodePageDecryption : public testing::TestWithParam<DecryptCase> {
protected:
    // The program decrypting the row's file, the password from the row's source.
    SessionSetup Decrypt(const std::string& strPassword)
    {
        const DecryptCase& row = GetParam();
        const SharedFile& file = FileRow(row.pszFile);
        SessionSetup setup;
        setup.strProgram = ZELTA_CLI_PROGRAM;
        setup.args = {"decrypt", "-t", file.pszType, "-m", file.pszMethod};
        if (row.bQuiet)
            setup.args.push_back("-q");
        // Prompt rows add neither -p nor a value for the variable, so the program has no password
        // unless it asks on the terminal.
        setup.environment = {{kVariable, std::nullopt}};
        if (row.source == Source::File) {
            // The file holds exactly the UTF-8 bytes of the password, with no trailing newline.
            WriteFile(m_folder / "pw", Bytes(strPassword.begin(), strPassword.end()));
            setup.args.insert(setup.args.end(), {"-p", m_folder / "pw"});
        } else if (row.source == Source::Environment) {
            setup.environment = {{kVariable, strPassword}};
        }
        // The source and destination come last, after every option, so the -q and -p branches
        // above can add their options before them.
        setup.args.insert(setup.args.end(), {Shared(file.pszFile), m_folder / "out"});
        return setup;
    }

    // A fresh folder for each test, holding "pw" and "out". A wrong password must leave "out"
    // absent from it.
    CTempFolder m_folder;
};

TEST_P(CodePageDecryption, GivesThePlainFileAndSaysTheCodePage)
{
    const DecryptCase& row = GetParam();
    const SharedFile& file = FileRow(row.pszFile);
    const std::string strPassword = row.bRight ? file.pszPassword : file.pszWrong;
    CTerminalSession session(Decrypt(strPassword));
    ASSERT_TRUE(session.Started());
    // Typing only after "Password: " appears makes sure the program is already reading, so the
    // keystrokes are not lost. On a timeout the terminal contents are printed.
    if (row.source == Source::Prompt) {
        ASSERT_TRUE(session.WaitForText("Password: ")) << session.TerminalText();
        session.Type(strPassword + "\n");
    }
    const int nStatus = session.WaitForEnd();
    // WEXITSTATUS means something only after a normal exit, so a crash or signal stops the test
    // here.
    ASSERT_TRUE(WIFEXITED(nStatus)) << nStatus;
    if (!row.bRight) {
        EXPECT_EQ(WEXITSTATUS(nStatus), 1);
        EXPECT_EQ(session.Stderr(), "zeltacrypt-cli: " + Shared(file.pszFile) +
                                        ": the source file was encrypted with another password, type or method\n");
        EXPECT_FALSE(PathExists(m_folder / "out"));
        return;
    }
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << session.Stderr();
    EXPECT_EQ(ReadFile(m_folder / "out"), ReadFile(Shared("plain-100.bin")));
    // Drops the "Cp" prefix; for example, "Cp1252" becomes "1252", which is what the code-page
    // message is expected to name.
    const std::string strCodePage = std::string(file.pszName).substr(2);
    // With -q, both the code-page line and the done line disappear and stderr must be empty.
    // Otherwise these two lines are the whole of stderr.
    EXPECT_EQ(session.Stderr(), row.bQuiet ? std::string()
                                           : "zeltacrypt-cli: " + FormatMessage(MSG_PASSWORD_CODE_PAGE, strCodePage) +
                                                 "\nzeltacrypt-cli: " + LoadMessage(MSG_JOB_DONE) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Sources, CodePageDecryption, testing::ValuesIn(DecryptCases()),
                         [](const testing::TestParamInfo<DecryptCase>& row) {
                             // Names such as "Cp932Quiet" stay unique because each case name
                             // appears once for each code page.
                             return std::string(row.param.pszFile) + row.param.pszName;
                         });

class PasswordEncodingOption : public testing::TestWithParam<SharedFile> {
protected:
    // The arguments are the command, -q, -t and -m, then the extra options, the source and "out";
    // for example, encrypt -q -t 4 -m 2 --password-encoding CP1252 <source> <out>. The row's UTF-8
    // password is handed to RunCli.
    CliResult Run(const std::string& strCommand, const std::string& strSource, std::vector<std::string> extra = {})
    {
        const SharedFile& file = GetParam();
        std::vector<std::string> args = {strCommand, "-q", "-t", file.pszType, "-m", file.pszMethod};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {strSource, m_folder / "out"});
        return RunCli(args, file.pszPassword);
    }

    CTempFolder m_folder;
};

// Made here in the code page, the file is the one made there, byte for byte.
TEST_P(PasswordEncodingOption, EncryptsAsTheOldPlatformDid)
{
    const CliResult result = Run("encrypt", Shared("plain-100.bin"), {"--password-encoding", GetParam().pszEncoding});
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(result.strErr, "");
    // A byte-for-byte match with the stored vector means that encrypting with this password, type,
    // method and encoding gives the same bytes the old platform gave.
    EXPECT_EQ(ReadFile(m_folder / "out"), ReadFile(Shared(GetParam().pszFile)));
}

// Nothing in a file without a trailer tells the code page: the option does.
TEST_P(PasswordEncodingOption, DecryptsWithoutATrailer)
{
    Bytes bare = ReadFile(Shared(GetParam().pszFile));
    // Keeps the plain file's size in bytes, plus five more for method "2", and cuts off everything
    // after that. The decryption then has only the option to say which code page the password was
    // written in.
    bare.resize(ReadFile(Shared("plain-100.bin")).size() + (std::string(GetParam().pszMethod) == "2" ? 5 : 0));
    WriteFile(m_folder / "bare", bare);
    const CliResult result =
        Run("decrypt", m_folder / "bare", {"--force", "--password-encoding", GetParam().pszEncoding});
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(ReadFile(m_folder / "out"), ReadFile(Shared("plain-100.bin")));
}

INSTANTIATE_TEST_SUITE_P(SharedFiles, PasswordEncodingOption, testing::ValuesIn(kSharedFiles),
                         [](const testing::TestParamInfo<SharedFile>& row) { return std::string(row.param.pszName); });

TEST(PasswordEncoding, CharacterTheEncodingLacksIsRefused)
{
    CTempFolder folder;
    WriteFile(folder / "plain", PatternBytes(100));
    const CliResult result =
        RunCli({"encrypt", "--password-encoding", "CP1251", folder / "plain", folder / "out"}, "Grüße");
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strErr, "zeltacrypt-cli: the password cannot be written in the chosen password encoding: one of "
                             "its characters is missing there, or it is not UTF-8 text\n");
    // Only the plain file remains, so no partial or empty "out" is left behind after the refusal.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"plain"});
}

TEST(PasswordEncoding, NameThatCannotHoldAPasswordIsWrongUsage)
{
    // An unknown name, a 16-bit encoding, a name with a "//TRANSLIT" suffix and the empty name
    // must each be a usage error (exit 2) that quotes the name back.
    for (const char* pszName : {"NO-SUCH-ENCODING", "UTF-16", "CP1252//TRANSLIT", ""}) {
        // Labels any failure with the name being tried, since all four share one test.
        SCOPED_TRACE(pszName);
        const CliResult result = RunCli({"encrypt", "--password-encoding", pszName, "a", "b"}, "pw");
        EXPECT_EQ(result.nExit, 2);
        EXPECT_NE(result.strErr.find("password encoding '" + std::string(pszName) + "' is unknown"), std::string::npos)
            << result.strErr;
    }
    // The "--password-encoding=value" form is used here. The info command rejects the option as
    // not applying to it, which is also a usage error.
    const CliResult info = RunCli({"info", "--password-encoding=CP1252", "a"});
    EXPECT_EQ(info.nExit, 2);
    EXPECT_NE(info.strErr.find("'--password-encoding' does not apply to info"), std::string::npos) << info.strErr;
}

}  // namespace
