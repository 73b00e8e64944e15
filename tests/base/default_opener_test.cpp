// The opener gets the destination as one argument of its own: no text of the
// path is ever read by a shell.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/default_opener.h"
#include "tests/support/job_test_support.h"

namespace {

// Puts a stand-in xdg-open first on PATH that writes each argument on a line of its own.
class FakeOpener : public testing::Test {
protected:
    // SetUp puts an executable script named xdg-open in the temporary folder and puts that folder
    // first on PATH, so StartDefaultOpener finds the script. An unset PATH is saved as an empty
    // string, which TearDown writes back.
    void SetUp() override
    {
        // The script writes to a .part file and then renames it, so the record appears only once
        // every argument is in it. WaitForRecord therefore never reads half a record.
        const std::string strScript = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + Record() +
                                      ".part'\nmv '" + Record() + ".part' '" + Record() + "'\n";
        WriteFile(m_folder / "xdg-open", Bytes(strScript.begin(), strScript.end()));
        chmod((m_folder / "xdg-open").c_str(), 0755);
        const char* pszPath = getenv("PATH");
        m_strOldPath = pszPath != nullptr ? pszPath : "";
        setenv("PATH", (m_folder.Path() + ":" + m_strOldPath).c_str(), 1);
    }

    void TearDown() override { setenv("PATH", m_strOldPath.c_str(), 1); }

    std::string Record() const { return m_folder / "arguments"; }

    // Polls up to 200 times, 10 ms apart, so it waits about two seconds for the opener. If the
    // opener never ran, it returns a marker that matches no expected record, so the assertion
    // fails with a readable message.
    std::string WaitForRecord() const
    {
        for (int k = 0; k < 200 && !PathExists(Record()); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!PathExists(Record()))
            return "(the opener never ran)";
        const Bytes bytes = ReadFile(Record());
        return std::string(bytes.begin(), bytes.end());
    }

    CTempFolder m_folder;
    std::string m_strOldPath;
};

TEST_F(FakeOpener, PathWithShellSyntaxArrivesAsOneArgument)
{
    // The name holds double quotes, $(...), backticks and single quotes. If any shell parsed it, a
    // file named pwned would appear in the folder or in the working directory, and the two checks
    // below look for that file.
    const std::string strPath = m_folder / "a \"b\" $(touch pwned); `touch pwned` 'c'.txt";
    ASSERT_EQ(StartDefaultOpener(strPath), 0);
    EXPECT_EQ(WaitForRecord(), strPath + "\n");
    EXPECT_FALSE(PathExists(m_folder / "pwned"));
    EXPECT_FALSE(PathExists("pwned"));
}

TEST_F(FakeOpener, PathStartingWithADashIsNoOption)
{
    ASSERT_EQ(StartDefaultOpener("-v.txt"), 0);
    // A leading dash comes back prefixed with ./, so the opener cannot read the path as an option.
    EXPECT_EQ(WaitForRecord(), "./-v.txt\n");
}

TEST(DefaultOpener, MissingOpenerIsReported)
{
    const char* pszPath = getenv("PATH");
    const std::string strOldPath = pszPath != nullptr ? pszPath : "";
    // No xdg-open can be found on a PATH naming a folder that does not exist, so a nonzero result
    // is expected. PATH is restored afterwards.
    setenv("PATH", "/nonexistent", 1);
    EXPECT_NE(StartDefaultOpener("file.txt"), 0);
    setenv("PATH", strOldPath.c_str(), 1);
}

}  // namespace
