// Decrypting with the settings the source's trailer records: without -t and -m
// only the password is needed; what the user gives still wins; the password
// itself never comes from the trailer.

#include <gtest/gtest.h>

#include "format/runtime_random.h"
#include "format/trailer.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/job_test_support.h"

namespace {

// Resolves a name under the test data's vectors folder. Every source and plain file in the table
// is looked up through it, except the forged one.
std::string Vector(const std::string& strName)
{
    return TestDataPath("vectors/" + strName);
}

// Message nId as a line on stderr shows it: its clause form.
std::string AsClause(int nId)
{
    // The expected stderr line is built from the loaded message, not from a literal, so it follows
    // whatever text the message resources hold for that id.
    return LoadMessage(ClauseFormOf(static_cast<MessageId>(nId)));
}

// Plain and Other both need exit 0 and differ only in whether the output equals pszPlain. Refused
// needs exit 1, exactly one stderr line and no output file.
enum class Outcome {
    Plain,    // done, and the output is the plain file: the right settings were used
    Other,    // done, and the output is something else: other settings were used
    Refused,  // refused with nMessage, no output
};

struct DecryptCase {
    const char* pszName;
    const char* pszSource;  // a vector, or "forged-type16"
    std::vector<std::string> options;
    const char* pszPassword;
    const char* pszPlain;  // the plain file the source was made from
    Outcome outcome;
    // Read only by Refused rows; every other row leaves it at 0.
    int nMessage = 0;
};

class RecordedSettings : public testing::TestWithParam<DecryptCase> {
protected:
    // A trailer that records a type no user can choose (index 15, "Type 16"),
    // with method 0 and the vector's password, behind plain-100's bytes.
    std::string ForgedTypeSixteen()
    {
        // The forged source is plain-100's bytes followed by a trailer built over them. It is
        // written into the test's own folder, so each run makes it afresh.
        Bytes data = ReadFile(Vector("plain-100.bin"));
        CRuntimeRandom random;
        const Bytes trailer =
            BuildTrailer(data.data(), static_cast<int64_t>(data.size()),
                         KeySettings("zelta-vector-0", TypeIndex(15), Method::BlockKeystream), random);
        WriteFile(m_folder / "forged.enc", Concat(data, trailer));
        return m_folder / "forged.enc";
    }

    CTempFolder m_folder;
};

TEST_P(RecordedSettings, DecryptTakesWhatIsNotGiven)
{
    const DecryptCase& row = GetParam();
    // "forged-type16" is the only source name that is not resolved under vectors.
    const std::string strSource =
        std::string(row.pszSource) == "forged-type16" ? ForgedTypeSixteen() : Vector(row.pszSource);
    std::vector<std::string> args{"decrypt", "-q"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    // An empty password is passed as an empty file with -p, and RunCli then gets nullptr in place
    // of the row's string.
    if (*row.pszPassword == '\0') {
        WriteFile(m_folder / "empty", {});
        args.insert(args.end(), {"-p", m_folder / "empty"});
    }
    // Source and output come after the options and any -p. The output path never exists
    // beforehand, so a Refused row can check that none was made.
    args.insert(args.end(), {strSource, m_folder / "out"});
    const CliResult result = RunCli(args, *row.pszPassword == '\0' ? nullptr : row.pszPassword);

    switch (row.outcome) {
    case Outcome::Plain:
        EXPECT_EQ(result.nExit, 0) << result.strErr;
        // The whole files are compared, so a Plain row shows that the recorded settings, or the
        // given ones, were the ones taken.
        EXPECT_EQ(ReadFile(m_folder / "out"), ReadFile(Vector(row.pszPlain)));
        break;
    case Outcome::Other:
        EXPECT_EQ(result.nExit, 0) << result.strErr;
        EXPECT_TRUE(PathExists(m_folder / "out"));
        // An Other row only proves that the run finished and wrote something other than the plain
        // file; it does not show which settings were taken.
        EXPECT_NE(ReadFile(m_folder / "out"), ReadFile(Vector(row.pszPlain)));
        break;
    case Outcome::Refused:
        EXPECT_EQ(result.nExit, 1);
        // The expected stderr holds the program name, the source path as given and the clause form
        // of nMessage, on one line and with nothing else.
        EXPECT_EQ(result.strErr, "zeltacrypt-cli: " + strSource + ": " + AsClause(row.nMessage) + "\n");
        EXPECT_FALSE(PathExists(m_folder / "out"));
        break;
    }
}

// The row's pszName becomes the test's suffix, so names must be unique and made of characters
// gtest allows in a test name.
std::string DecryptCaseName(const testing::TestParamInfo<DecryptCase>& param)
{
    return param.param.pszName;
}

// TypeGivenWins and TypeGivenWinsWhenForced run the same source with the same -t 3. Only --force
// turns the mismatch refusal into an output that differs from the plain file.
INSTANTIATE_TEST_SUITE_P(
    Sources, RecordedSettings,
    testing::Values(
        DecryptCase{"Method0Type4", "m0-type4.enc", {}, "zelta-vector-0", "plain-100.bin", Outcome::Plain},
        DecryptCase{
            "Method1Type9", "m1-type9.enc", {}, "\xC3\xA4\xC3\xB6\xC3\xBC-eins", "plain-100.bin", Outcome::Plain},
        DecryptCase{"Method2Type15EmptyPassword", "m2-type15.enc", {}, "", "plain-100.bin", Outcome::Plain},
        DecryptCase{"TypeGivenMethodRecorded",
                    "m2-type2-40000.enc",
                    {"-t", "2"},
                    "zelta-vector-2",
                    "plain-40000.bin",
                    Outcome::Plain},
        DecryptCase{"MethodGivenTypeRecorded",
                    "m1-type2-40000.enc",
                    {"--method=1"},
                    "zelta-vector-1",
                    "plain-40000.bin",
                    Outcome::Plain},
        DecryptCase{"TypeGivenWins",
                    "m0-type12-40000.enc",
                    {"-t", "3"},
                    "zelta-vector-0",
                    "plain-40000.bin",
                    Outcome::Refused,
                    MSG_TRAILER_MISMATCH},
        DecryptCase{"TypeGivenWinsWhenForced",
                    "m0-type12-40000.enc",
                    {"--force", "-t", "3"},
                    "zelta-vector-0",
                    "plain-40000.bin",
                    Outcome::Other},
        DecryptCase{"MethodGivenWins",
                    "m2-type1.enc",
                    {"-m", "0"},
                    "zelta-vector-2",
                    "plain-100.bin",
                    Outcome::Refused,
                    MSG_TRAILER_MISMATCH},
        DecryptCase{"WrongPasswordIsRefused",
                    "m2-type1.enc",
                    {},
                    "zelta-vector-0",
                    "plain-100.bin",
                    Outcome::Refused,
                    MSG_TRAILER_MISMATCH},
        DecryptCase{"NoTrailerIsRefused",
                    "plain-100.bin",
                    {},
                    "zelta-vector-0",
                    "plain-100.bin",
                    Outcome::Refused,
                    MSG_NO_TRAILER},
        DecryptCase{"UnchoosableRecordedTypeIsNotTaken",
                    "forged-type16",
                    {},
                    "zelta-vector-0",
                    "plain-100.bin",
                    Outcome::Refused,
                    MSG_TRAILER_TYPE_UNCHOOSABLE}),
    DecryptCaseName);

TEST(CliInfo, SaysWhatDecryptWouldUse)
{
    // In one run over two files, the recorded source reports the -t and -m from its trailer, and
    // the file without a trailer reports that decrypt would refuse.
    const CliResult recorded = RunCli({"info", Vector("m2-type15.enc"), Vector("plain-100.bin")});
    EXPECT_EQ(recorded.nExit, 0) << recorded.strErr;
    EXPECT_NE(recorded.strOut.find("m2-type15.enc: recognised trailer\n"), std::string::npos) << recorded.strOut;
    EXPECT_NE(recorded.strOut.find("  decrypt uses:   -t 15 -m 2, as recorded"), std::string::npos) << recorded.strOut;
    EXPECT_NE(recorded.strOut.find("plain-100.bin: no recognised trailer\n  decrypt uses:   nothing: it refuses"),
              std::string::npos)
        << recorded.strOut;
}

// Each file is told of; one that cannot be read fails the call but not the others.
TEST(CliInfo, SeveralFilesOneUnreadable)
{
    const CliResult result = RunCli({"info", Vector("m0-type4.enc"), "/no/such/file", Vector("m1-type9.enc")});
    // Exit 1 comes from the one missing path alone; the readable files before and after it are
    // still reported on stdout.
    EXPECT_EQ(result.nExit, 1);
    EXPECT_NE(result.strOut.find("m0-type4.enc: recognised trailer"), std::string::npos) << result.strOut;
    EXPECT_NE(result.strOut.find("m1-type9.enc: recognised trailer"), std::string::npos) << result.strOut;
    EXPECT_EQ(result.strErr, "zeltacrypt-cli: /no/such/file: the source file does not exist\n");
}

}  // namespace
