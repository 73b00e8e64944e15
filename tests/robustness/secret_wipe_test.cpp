// A job's own copies of the password are gone once the job is: the settings copy
// that every job works on (and the password as typed, when it keys the job in
// another encoding), and the details read from a trailer. Each object is
// built in local storage with placement new so that its bytes can be looked at
// after its destructor ran; a short password lives inside the object there.

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "format/trailer.h"
#include "jobs/job_frame.h"
#include "tests/support/job_test_support.h"

namespace {

const std::string kPassword = "Sh0rt s3cret";  // short enough to sit in the string object

// Compared as bytes: a char above 0x7F is negative and would never equal one.
bool StorageHolds(const unsigned char* pStorage, size_t nSize, const std::string& strNeedle)
{
    const auto* pNeedle = reinterpret_cast<const unsigned char*>(strNeedle.data());
    return std::search(pStorage, pStorage + nSize, pNeedle, pNeedle + strNeedle.size()) != pStorage + nSize;
}

TEST(SecretWipe, JobSettingsCopyIsWipedWhenTheJobEnds)
{
    CRecordingHost host;
    const JobSettings settings =
        MakeSettings("source", "destination", kPassword, TypeIndex(0), Method::BlockKeystream, Direction::Encrypt);
    alignas(CJobContext) unsigned char abStorage[sizeof(CJobContext)];
    auto* pContext = new (abStorage) CJobContext(settings, host, PosixFileLayer());
    ASSERT_EQ(pContext->Settings().strPassword, kPassword);
    ASSERT_TRUE(StorageHolds(abStorage, sizeof abStorage, kPassword));
    pContext->~CJobContext();
    EXPECT_FALSE(StorageHolds(abStorage, sizeof abStorage, kPassword));
}

// Written in another encoding, the job holds the password twice: as typed and
// as it keys the job.
TEST(SecretWipe, TypedAndEncodedPasswordAreWipedWhenTheJobEnds)
{
    const std::string strTyped = "Gr\xC3\xBC\xC3\x9F"
                                 "e 1";
    const std::string strEncoded = "Gr\xFC\xDF"
                                   "e 1";
    CRecordingHost host;
    JobSettings settings =
        MakeSettings("source", "destination", strTyped, TypeIndex(0), Method::BlockKeystream, Direction::Encrypt);
    settings.strPasswordEncoding = "CP1252";
    alignas(CJobContext) unsigned char abStorage[sizeof(CJobContext)];
    auto* pContext = new (abStorage) CJobContext(settings, host, PosixFileLayer());
    ASSERT_EQ(pContext->PreparePassword(), 0);
    ASSERT_EQ(pContext->Settings().strPassword, strEncoded);
    ASSERT_TRUE(StorageHolds(abStorage, sizeof abStorage, strTyped));
    ASSERT_TRUE(StorageHolds(abStorage, sizeof abStorage, strEncoded));
    pContext->~CJobContext();
    EXPECT_FALSE(StorageHolds(abStorage, sizeof abStorage, strTyped));
    EXPECT_FALSE(StorageHolds(abStorage, sizeof abStorage, strEncoded));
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

}  // namespace
