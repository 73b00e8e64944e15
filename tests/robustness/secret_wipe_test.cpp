// A job's own copies of the password are gone once the job is: the settings copy
// that every job works on, and the details read from a trailer. Each object is
// built in local storage with placement new so that its bytes can be looked at
// after its destructor ran; a short password lives inside the object there.

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "jobs/job_frame.h"
#include "jobs/trailer.h"
#include "tests/jobs/job_test_support.h"

namespace {

const std::string kPassword = "Sh0rt s3cret";  // short enough to sit in the string object

bool StorageHolds(const unsigned char* pStorage, size_t nSize, const std::string& strNeedle)
{
    return std::search(pStorage, pStorage + nSize, strNeedle.begin(), strNeedle.end()) != pStorage + nSize;
}

TEST(SecretWipe, JobSettingsCopyIsWipedWhenTheJobEnds)
{
    CRecordingHost host;
    const JobSettings settings = MakeSettings("source", "destination", kPassword, 0, 0, +1);
    alignas(CJobContext) unsigned char abStorage[sizeof(CJobContext)];
    auto* pContext = new (abStorage) CJobContext(settings, host);
    ASSERT_EQ(pContext->Settings().strPassword, kPassword);
    ASSERT_TRUE(StorageHolds(abStorage, sizeof abStorage, kPassword));
    pContext->~CJobContext();
    EXPECT_FALSE(StorageHolds(abStorage, sizeof abStorage, kPassword));
}

TEST(SecretWipe, TrailerDetailsForgetTheRecordedPassword)
{
    alignas(TrailerDetails) unsigned char abStorage[sizeof(TrailerDetails)];
    auto* pDetails = new (abStorage) TrailerDetails();
    pDetails->strPassword = kPassword;
    ASSERT_TRUE(StorageHolds(abStorage, sizeof abStorage, kPassword));
    pDetails->~TrailerDetails();
    EXPECT_FALSE(StorageHolds(abStorage, sizeof abStorage, kPassword));
}

} // namespace
