// check: whether the password is the one a file's trailer records, in one line
// per file and the exit status; no password shown.

#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"
#include "tests/support/job_test_support.h"

namespace {

std::string Vector(const std::string& strName)
{
    return TestDataPath("vectors/" + strName);
}

const char kRecorded[] = "zelta-vector-0";  // what m0-type4.enc records

struct CheckCase {
    const char* pszName;
    const char* pszFile;
    const char* pszPassword;  // from the environment; null: none at all
    int nExit;
    const char* pszOut;  // the line after "FILE: ", empty when nothing goes to stdout
    const char* pszErr;  // a part of stderr, empty when stderr stays empty
};

class Check : public testing::TestWithParam<CheckCase> {};

TEST_P(Check, TellsInOneLine)
{
    const CheckCase& row = GetParam();
    const std::string strFile = Vector(row.pszFile);
    const CliResult result = RunCli({"check", strFile}, row.pszPassword);
    EXPECT_EQ(result.nExit, row.nExit) << result.strErr;
    if (*row.pszOut != '\0')
        EXPECT_EQ(result.strOut, strFile + ": " + row.pszOut + "\n");
    else
        EXPECT_TRUE(result.strOut.empty()) << result.strOut;
    if (*row.pszErr != '\0')
        EXPECT_NE(result.strErr.find(row.pszErr), std::string::npos) << result.strErr;
    else
        EXPECT_TRUE(result.strErr.empty()) << result.strErr;
    for (const std::string& strText : {result.strOut, result.strErr})
        EXPECT_EQ(strText.find(kRecorded), std::string::npos) << "a password was shown";
}

std::string CheckCaseName(const testing::TestParamInfo<CheckCase>& param)
{
    return param.param.pszName;
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, Check,
    testing::Values(CheckCase{"Right", "m0-type4.enc", kRecorded, 0, "the password matches the one the trailer records",
                              ""},
                    CheckCase{"Wrong", "m0-type4.enc", "zelta-vector-1", 1,
                              "the password does not match the one the trailer records", ""},
                    CheckCase{"OneLetterShort", "m0-type4.enc", "zelta-vector-", 1,
                              "the password does not match the one the trailer records", ""},
                    // The characters as typed here, the bytes of an old platform's code page in the file.
                    CheckCase{"InCodePage1252", "m2-type4-cp1252.enc", "Gr\u00fc\u00dfe", 0,
                              "the password matches the one the trailer records, in code page 1252", ""},
                    CheckCase{"InNoCodePage", "m2-type4-cp1252.enc", "Gr\u00fcsse", 1,
                              "the password does not match the one the trailer records", ""},
                    CheckCase{"NoneGiven", "m0-type4.enc", nullptr, 1, "", "no password"},
                    CheckCase{"NoTrailer", "plain-100.bin", kRecorded, 1,
                              "no recognised trailer: no recorded password to check against", ""}),
    CheckCaseName);

// The password file is one of the usual sources, asked once for all the files;
// an empty password is one like any other. Any file that does not match fails the call.
TEST(CheckFiles, SeveralFilesWithAPasswordFile)
{
    CTempFolder folder;
    WriteFile(folder / "empty", {});
    const CliResult result = RunCli(
        {"check", "-p", folder / "empty", Vector("m2-type15.enc"), Vector("m0-type4.enc"), "/no/such/file"}, kRecorded);
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut, Vector("m2-type15.enc") + ": the password matches the one the trailer records\n" +
                                 Vector("m0-type4.enc") +
                                 ": the password does not match the one the trailer records\n");
    EXPECT_NE(result.strErr.find("zeltacrypt-cli: /no/such/file: the source file does not exist\n"), std::string::npos)
        << result.strErr;
}

}  // namespace
