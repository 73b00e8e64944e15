// Secrets are gone once an engine is: the wipe itself, and what each engine's
// storage holds after its destructor has run (constructed in a buffer of our own
// with placement new, so the bytes can still be looked at).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/secure_wipe.h"
#include "cipher/block_keystream_cipher.h"
#include "cipher/blowfish/blowfish.h"
#include "cipher/lfsr_cipher.h"
#include "cipher_test_seam.h"

namespace {

using Storage = std::vector<unsigned char>;

bool AllZero(const unsigned char* pData, size_t nLength)
{
    return std::all_of(pData, pData + nLength, [](unsigned char b) { return b == 0; });
}

bool Contains(const Storage& haystack, const std::string& strNeedle)
{
    return std::search(haystack.begin(), haystack.end(), strNeedle.begin(), strNeedle.end()) != haystack.end();
}

TEST(SecureWipe, ZeroesExactlyTheRangeGiven)
{
    std::vector<unsigned char> buffer(64, 0xA5);
    SecureWipe(buffer.data() + 8, 40);
    EXPECT_TRUE(AllZero(buffer.data() + 8, 40));
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 8, [](unsigned char b) { return b == 0xA5; }));
    EXPECT_TRUE(std::all_of(buffer.begin() + 48, buffer.end(), [](unsigned char b) { return b == 0xA5; }));
    SecureWipe(nullptr, 10);  // nothing to do, no fault
    SecureWipe(buffer.data(), 0);
    EXPECT_EQ(buffer[0], 0xA5);
}

// A password shortened in place keeps its old tail behind the end of the string.
TEST(SecureWipe, StringLosesAlsoTheBytesBehindItsEnd)
{
    std::string strPassword(100, 'S');
    strPassword.resize(3);
    const char* pBuffer = strPassword.data();
    const size_t nCapacity = strPassword.capacity();
    SecureWipe(strPassword);
    EXPECT_TRUE(strPassword.empty());
    ASSERT_EQ(strPassword.data(), pBuffer) << "the buffer is kept, so it can be inspected";
    EXPECT_TRUE(AllZero(reinterpret_cast<const unsigned char*>(pBuffer), nCapacity));
}

// Runs use() on an engine built in local storage, destroys it, and returns the storage.
template <class Engine, class Make, class Use>
Storage StorageAfterDestruction(Make make, Use use)
{
    alignas(Engine) unsigned char abStorage[sizeof(Engine)];
    Engine* pEngine = make(abStorage);
    use(*pEngine, abStorage);
    pEngine->~Engine();
    return Storage(abStorage, abStorage + sizeof abStorage);
}

TEST(EngineWipe, BlowfishLeavesNoKeySchedule)
{
    const unsigned char abKey[] = "a password";
    const uint32_t anIV[2] = {0x01234567u, 0x89ABCDEFu};
    const Storage storage = StorageAfterDestruction<CBlowfish>(
        [&](void* p) { return new (p) CBlowfish(abKey, sizeof abKey - 1, 4, anIV); },
        [](CBlowfish&, const unsigned char* pStorage) {
            // More than the chaining block is set: the key schedule is there to be wiped.
            const auto nSet = sizeof(CBlowfish) - std::count(pStorage, pStorage + sizeof(CBlowfish), 0);
            ASSERT_GT(nSet, sizeof anIV);
        });
    // Subkeys, boxes and chaining blocks are all the object holds.
    EXPECT_TRUE(AllZero(storage.data(), storage.size()));
}

TEST(EngineWipe, BlockKeystreamCipherLeavesNoKeystreamBlock)
{
    const unsigned char abKey[] = "a password";
    size_t nOffset = 0;
    const Storage storage = StorageAfterDestruction<CBlockKeystreamCipher>(
        [&](void* p) { return new (p) CBlockKeystreamCipher(abKey, sizeof abKey - 1, 9); },
        [&](CBlockKeystreamCipher& engine, const unsigned char* pStorage) {
            unsigned char abData[300] = {};
            engine.Process(abData, sizeof abData);
            const unsigned char* pBlock = CipherTestSeam::Block(engine);
            ASSERT_FALSE(AllZero(pBlock, CipherTestSeam::BlockCapacity()));
            nOffset = static_cast<size_t>(pBlock - pStorage);
        });
    EXPECT_TRUE(AllZero(storage.data() + nOffset, CipherTestSeam::BlockCapacity()));
}

TEST(EngineWipe, LfsrCipherLeavesNoKeyStringOrRegisters)
{
    std::string strKey;
    std::vector<size_t> registerOffsets;
    const Storage storage = StorageAfterDestruction<CLfsrCipher>(
        [](void* p) { return new (p) CLfsrCipher(); },
        [&](CLfsrCipher& engine, const unsigned char* pStorage) {
            unsigned char abData[64] = {};
            engine.Process("pw", abData, sizeof abData, 3);
            strKey = CipherTestSeam::KeyString(engine);
            for (const uint32_t* pRegister : CipherTestSeam::RegisterPlaces(engine))
                registerOffsets.push_back(
                    static_cast<size_t>(reinterpret_cast<const unsigned char*>(pRegister) - pStorage));
        });
    // A short key string lives inside the object, where the test can see it.
    ASSERT_FALSE(strKey.empty());
    ASSERT_LT(strKey.size(), 15u);
    EXPECT_FALSE(Contains(storage, strKey));
    for (size_t nOffset : registerOffsets)
        EXPECT_TRUE(AllZero(storage.data() + nOffset, sizeof(uint32_t)));
}

}  // namespace
