/*
 * Runs one job on bytes inside a fresh temporary folder and returns the output file's bytes;
 * EncryptedBytes and DecryptedBytes only fix the direction. Checks are EXPECTs rather than
 * ASSERTs, so the function still returns after a failure and the test sees what was left.
 */
#include "tests/support/job_output.h"

#include <gtest/gtest.h>

#include <vector>

#include "res/message_ids.h"
#include "tests/support/job_test_support.h"

namespace {

Bytes JobOutput(const Bytes& source, const std::string& strPassword, TypeIndex type, Method method, Direction direction)
{
    // Tags each failed expectation with the direction, so a failure report says which of the two
    // runs broke.
    const char* pszJob = direction == Direction::Encrypt ? "encrypting" : "decrypting";
    CTempFolder folder;
    WriteFile(folder / "source", source);
    CRecordingHost host;
    EXPECT_EQ(RunOneJob(MakeSettings(folder / "source", folder / "output", strPassword, type, method, direction), host),
              JobOutcome::Done)
        << pszJob;
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_JOB_DONE}) << pszJob;
    // Read before the folder is removed on return; a missing output gives empty bytes instead of
    // ReadFile's exception.
    return PathExists(folder / "output") ? ReadFile(folder / "output") : Bytes{};
}

}  // namespace

Bytes EncryptedBytes(const Bytes& plain, const std::string& strPassword, TypeIndex type, Method method)
{
    return JobOutput(plain, strPassword, type, method, Direction::Encrypt);
}

Bytes DecryptedBytes(const Bytes& encrypted, const std::string& strPassword, TypeIndex type, Method method)
{
    return JobOutput(encrypted, strPassword, type, method, Direction::Decrypt);
}
