/*
 * Pins CLfsrCipher's key set-up and generator to known values and checks how Process handles edge
 * inputs. The LfsrSetKey cases call SetKey, then read the key string and the three registers
 * through CipherTestSeam. The other tests compare whole keystreams made by Process through the
 * Keystream helper. The cases cover a negative type, rotation passes chosen by type, zero bytes
 * that end the key, null and empty passwords, the low 12 bits of the type, lengths of zero or less
 * and passwords longer than 255 bytes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cipher/lfsr_cipher.h"
#include "testkit/vector_file.h"
#include "tests/cipher/cipher_test_seam.h"

namespace {

// The fallback password, as written; NullAndEmptyPasswordsUseTheDefaultPassword compares its
// type-3 keystream with the keystreams of nullptr and "".
constexpr char kDefaultPassword[] = "\x4D\x93\x48\x83\x3D\x54\x71\x01\xC5\x33\x99\x47";

// XORs into a zeroed buffer, so the returned bytes are the keystream itself, from a fresh cipher
// keyed by pszPassword and nType; nLength must fit in int32_t.
Bytes Keystream(const char* pszPassword, int32_t nType, size_t nLength)
{
    Bytes data(nLength, 0);
    CLfsrCipher cipher;
    cipher.Process(pszPassword, data.data(), static_cast<int32_t>(nLength), nType);
    return data;
}

// No key is set, so this XORs with the keystream from the registers a default-constructed cipher
// starts with; the hex is a pinned value.
TEST(LfsrGenerator, InitialRegistersGiveTheKnownKeystream)
{
    CLfsrCipher cipher;
    Bytes data(8, 0);
    cipher.XorKeystream(data.data(), 8);
    EXPECT_EQ(BytesToHex(data), "620107D6C59DFD25");
}

struct KeyCase {
    const char* pszName;
    std::string strPassword;
    int32_t nType;
    const char* pszKey;  // m_strKey in hexadecimal
    // Each register takes the next four bytes of the key string, repeated cyclically, with the
    // first byte highest.
    uint32_t anRegisters[3];
};

class LfsrSetKey : public ::testing::TestWithParam<KeyCase> {};

// SetKey alone must produce both results; no data is processed.
TEST_P(LfsrSetKey, DerivesKeyStringAndRegisters)
{
    const KeyCase& c = GetParam();
    CLfsrCipher cipher;
    cipher.SetKey(c.strPassword.c_str(), c.nType);
    const std::string& strKey = CipherTestSeam::KeyString(cipher);
    EXPECT_EQ(BytesToHex(Bytes(strKey.begin(), strKey.end())), c.pszKey);
    const std::array<uint32_t, 3> anExpected = {c.anRegisters[0], c.anRegisters[1], c.anRegisters[2]};
    EXPECT_EQ(CipherTestSeam::Registers(cipher), anExpected);
}

// Worked case Type0OneRightPass: key E1 62 E2 repeats to E1 62 E2 E1 | 62 E2 E1 62 | E2 E1 62 E2.
// In the second group the last byte of 0x80 or more is E1, in third place, so the bits above it
// fill to 0xFFFFE162. The lambda turns pszName into the test name, so each name must be unique and
// a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, LfsrSetKey,
    ::testing::Values(
        // A negative type skips the mixing: the key string is the password itself,
        // extended cyclically to 12 bytes for the registers.
        KeyCase{"NegativeTypeCyclicExtension", "abcde", -1, "6162636465", {0x61626364, 0x65616263, 0x64656162}},
        KeyCase{"OneCharacterFillsAllRegisters", "A", -1, "41", {0x41414141, 0x41414141, 0x41414141}},
        // The last byte of 0x80 or more in each group of four sets every bit above it.
        KeyCase{"SignExtensionByPosition",
                "\x80\x01\x02\x03\x01\x80\x02\x03\x01\x02\x80\x03",
                -1,
                "800102030180020301028003",
                {0x80010203, 0xFF800203, 0xFFFF8003}},
        KeyCase{"SignExtensionOfLastByte",
                "\x01\x02\x03\x80\xFF\xFF\xFF\xFF\x7F\x7F\x7F\x7F",
                -1,
                "01020380FFFFFFFF7F7F7F7F",
                {0xFFFFFF80, 0xFFFFFFFF, 0x7F7F7F7F}},
        // Type 0: one right pass; 1: one left; 2: two right; 3: two left.
        KeyCase{"Type0OneRightPass", "abc", 0, "E162E2", {0xFFFFFFE1, 0xFFFFE162, 0xFFFFFFE2}},
        KeyCase{"Type1OneLeftPass", "abc", 1, "616067", {0x61606761, 0x60676160, 0x67616067}},
        KeyCase{"Type2TwoRightPasses", "abc", 2, "2162A2", {0xFFFFA221, 0xFFA22162, 0xFFFFFFA2}},
        KeyCase{"Type3TwoLeftPasses", "abc", 3, "61646F", {0x61646F61, 0x646F6164, 0x6F61646F}},
        KeyCase{"Type14EightRightPasses", "password", 14, "25F61ACE60D24315", {0xFFFFFF8C, 0xFF907364, 0xFFFFFF8C}},
        // 2,048 left passes XOR every rotation of the table, which cancels out.
        KeyCase{"Type4095FullTurn", "password", 4095, "70617373776F7264", {0x70617373, 0x776F7264, 0x70617373}},
        // A zero produced by the mixing ends the key string ...
        KeyCase{"ZeroByteCutsTheKey",
                "AB\x81"
                "C",
                0,
                "C142",
                {0xFFFFC142, 0xFFFFC142, 0xFFFFC142}},
        // ... and a zero first byte falls back to the untransformed default password.
        KeyCase{"ZeroFirstByteUsesDefault",
                "\x80xyz",
                0,
                "4D9348833D547101C5339947",
                {0xFFFFFF83, 0x3D547101, 0xFFFF9947}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.pszName); });

// Two fresh ciphers redo the same key set-up, so the second XOR cancels the first. The EXPECT_NE
// checks that the first pass changed the data.
TEST(LfsrCipher, ProcessTwiceRestoresTheData)
{
    std::mt19937 rng(3);
    for (int32_t nType : {0, 1, 7, 14, 4095}) {
        for (int32_t nLength : {1, 13, 32767}) {
            Bytes original(static_cast<size_t>(nLength));
            for (auto& b : original)
                b = static_cast<unsigned char>(rng());
            Bytes data = original;
            CLfsrCipher first;
            first.Process("secret", data.data(), nLength, nType);
            EXPECT_NE(data, original);
            CLfsrCipher second;
            second.Process("secret", data.data(), nLength, nType);
            EXPECT_EQ(data, original) << "type " << nType << " length " << nLength;
        }
    }
}

// Both nullptr and "" must fall back to kDefaultPassword, so all three keystreams must match.
TEST(LfsrCipher, NullAndEmptyPasswordsUseTheDefaultPassword)
{
    const Bytes expected = Keystream(kDefaultPassword, 3, 64);
    EXPECT_EQ(Keystream(nullptr, 3, 64), expected);
    EXPECT_EQ(Keystream("", 3, 64), expected);
}

// Each pair shares its low 12 bits: 0x1005 & 0xFFF = 5, 0x10000 gives 0, -1 gives 4095, INT32_MIN
// + 1 gives 1 and 0x7FFFF801 gives 0x801 = 2049. The last check shows the type does change the
// keystream.
TEST(LfsrCipher, ProcessKeepsOnlyTheLow12BitsOfTheType)
{
    const std::pair<int32_t, int32_t> sameTypes[] = {
        {5, 0x1005}, {0, 0x10000}, {4095, -1}, {1, INT32_MIN + 1}, {2049, 0x7FFFF801},
    };
    for (const auto& [nLow, nWide] : sameTypes)
        EXPECT_EQ(Keystream("pw", nLow, 32), Keystream("pw", nWide, 32)) << nLow << " vs " << nWide;
    EXPECT_NE(Keystream("pw", 0, 32), Keystream("pw", 1, 32));
}

// Lengths of 0, -1 and INT32_MIN leave abData unchanged, but the key is still set, so m_strKey
// reads back as "abc".
TEST(LfsrCipher, LengthOfZeroOrLessTransformsNothingButSetsTheKey)
{
    for (int32_t nLength : {0, -1, INT32_MIN}) {
        unsigned char abData[4] = {1, 2, 3, 4};
        CLfsrCipher cipher;
        // Type 4095's passes add up to a full turn that leaves the password as it is.
        cipher.Process("abc", abData, nLength, 4095);
        EXPECT_EQ(abData[0], 1);
        EXPECT_EQ(abData[3], 4);
        EXPECT_EQ(CipherTestSeam::KeyString(cipher), "abc");
    }
}

// A 300-byte password must key the cipher exactly as its first 255 bytes do.
TEST(LfsrCipher, PasswordsBeyondTheWorkBufferAreCut)
{
    const std::string strLong(300, 'k');
    const std::string strCut(255, 'k');
    EXPECT_EQ(Keystream(strLong.c_str(), 9, 64), Keystream(strCut.c_str(), 9, 64));
}

}  // namespace
