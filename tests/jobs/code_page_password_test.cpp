// Passwords typed in an old 8-bit code page: files made where the password was
// taken in such a code page decrypt with the same characters typed here as
// UTF-8, and a chosen password encoding makes files that hold that code page's
// bytes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "format/password_encoding.h"
#include "format/recorded_password.h"
#include "format/trailer.h"
#include "res/message_ids.h"
#include "tests/support/job_test_support.h"

namespace {

// One password per code page, made of characters that only that code page (of
// those tried before it) writes as these bytes.
struct CodePagePassword {
    int nCodePage;
    const char* pszTyped;     // UTF-8
    const char* pszRecorded;  // in the code page
};

const CodePagePassword kPasswords[] = {
    {1252, "Grüße", "\x47\x72\xFC\xDF\x65"},
    {1250, "Zażółć", "\x5A\x61\xBF\xF3\xB3\xE6"},
    {1251, "пароль", "\xEF\xE0\xF0\xEE\xEB\xFC"},
    {1253, "κωδικός", "\xEA\xF9\xE4\xE9\xEA\xFC\xF2"},
    {1254, "Şifreğ", "\xDE\x69\x66\x72\x65\xF0"},
    {1255, "סיסמה", "\xF1\xE9\xF1\xEE\xE4"},
    {1256, "كلمة", "\xDF\xE1\xE3\xC9"},
    {1257, "Slaptažodis ąė", "\x53\x6C\x61\x70\x74\x61\xFE\x6F\x64\x69\x73\x20\xE0\xEB"},
    // The tone marks are combining characters of the code page: a letter with
    // two marks takes two bytes.
    {1258, "Mật khẩu", "\x4D\xE2\xF2\x74\x20\x6B\x68\xE2\xD2\x75"},
    {874, "รหัสผ่าน", "\xC3\xCB\xD1\xCA\xBC\xE8\xD2\xB9"},
    {932, "パスワード", "\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68"},
    {936, "密码", "\xC3\xDC\xC2\xEB"},
    {949, "비밀번호", "\xBA\xF1\xB9\xD0\xB9\xF8\xC8\xA3"},
    {950, "密碼", "\xB1\x4B\xBD\x58"},
};

const CodePagePassword& PasswordOf(int nCodePage)
{
    for (const CodePagePassword& password : kPasswords) {
        if (password.nCodePage == nCodePage)
            return password;
    }
    throw std::invalid_argument("no password for that code page");
}

std::string EncodingName(int nCodePage)
{
    return "CP" + std::to_string(nCodePage);
}

// What the trailer of strPath records as the password; empty without one.
std::string RecordedPassword(const std::string& strPath)
{
    const int nFile = open(strPath.c_str(), O_RDONLY);
    TrailerDetails details;
    const bool bRead = nFile >= 0 && ReadTrailerDetails(PosixFileLayer(), nFile, details);
    if (nFile >= 0)
        close(nFile);
    return bRead ? details.strPassword : std::string();
}

// A file made with a password in an old code page: one of the shared files made
// elsewhere, or one this program makes with the code page as password encoding.
struct EncryptedFileCase {
    std::string strName;
    int nCodePage;
    int32_t nMethod;
    int32_t nTypeNumber;
    const char* pszShared;  // null: made by the test
    const char* pszWrong;   // a near miss of the password, as typed
};

std::vector<EncryptedFileCase> EncryptedFiles()
{
    std::vector<EncryptedFileCase> files = {
        {"Shared1252", 1252, 2, 4, "m2-type4-cp1252.enc", "Grüsse"},
        {"Shared1251", 1251, 0, 7, "m0-type7-cp1251.enc", "паролъ"},
        {"Shared932", 932, 1, 11, "m1-type11-cp932.enc", "パスワーズ"},
    };
    int32_t nTypeNumber = 1;
    for (const CodePagePassword& password : kPasswords) {
        for (int32_t nMethod : {0, 1, 2}) {
            files.push_back({"Own" + std::to_string(password.nCodePage) + "Method" + std::to_string(nMethod),
                             password.nCodePage, nMethod, nTypeNumber, nullptr, "Passwort"});
            nTypeNumber = nTypeNumber % 15 + 1;
        }
    }
    return files;
}

class EncryptedInCodePage : public testing::TestWithParam<EncryptedFileCase> {
protected:
    std::string Shared(const char* pszName) const { return TestDataPath(std::string("vectors/") + pszName); }
    std::string Plain() const { return GetParam().pszShared != nullptr ? Shared("plain-100.bin") : m_folder / "plain"; }

    JobSettings Settings(const std::string& strSource, const std::string& strDest, const std::string& strPassword,
                         Direction direction) const
    {
        const EncryptedFileCase& row = GetParam();
        return MakeSettings(strSource, strDest, strPassword, IndexOf(TypeNumber(row.nTypeNumber)),
                            MethodWithNumber(row.nMethod), direction);
    }

    // Encrypts the plain file with the code page as password encoding.
    std::string EncryptInCodePage()
    {
        const EncryptedFileCase& row = GetParam();
        if (row.pszShared == nullptr)
            WriteFile(Plain(), PatternBytes(1000, static_cast<uint32_t>(row.nCodePage)));
        JobSettings settings =
            Settings(Plain(), m_folder / "made.enc", PasswordOf(row.nCodePage).pszTyped, Direction::Encrypt);
        settings.strPasswordEncoding = EncodingName(row.nCodePage);
        CRecordingHost host;
        EXPECT_EQ(RunOneJob(settings, host), JobOutcome::Done);
        EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_JOB_DONE});
        return settings.strDest;
    }

    // The file to decrypt: the shared one, else the one the test made.
    std::string EncryptedFile()
    {
        const char* pszShared = GetParam().pszShared;
        return pszShared != nullptr ? Shared(pszShared) : EncryptInCodePage();
    }

    CTempFolder m_folder;
};

TEST_P(EncryptedInCodePage, EncryptingInTheCodePageRecordsItsBytes)
{
    const EncryptedFileCase& row = GetParam();
    const std::string strMade = EncryptInCodePage();
    EXPECT_EQ(RecordedPassword(strMade), PasswordOf(row.nCodePage).pszRecorded);
    // Made elsewhere from the same plain file and settings: the same bytes exactly.
    if (row.pszShared != nullptr) {
        EXPECT_EQ(ReadFile(strMade), ReadFile(Shared(row.pszShared)));
    }
}

TEST_P(EncryptedInCodePage, DecryptsWithThePasswordTypedAsUtf8)
{
    const EncryptedFileCase& row = GetParam();
    const std::string strEncrypted = EncryptedFile();
    const std::string strOut = m_folder / "out";
    CRecordingHost host;
    ASSERT_EQ(RunOneJob(Settings(strEncrypted, strOut, PasswordOf(row.nCodePage).pszTyped, Direction::Decrypt), host),
              JobOutcome::Done);
    EXPECT_EQ(ReadFile(strOut), ReadFile(Plain()));
    EXPECT_EQ(host.CodePages(), std::vector<int>{row.nCodePage});
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_JOB_DONE});
}

TEST_P(EncryptedInCodePage, WrongPasswordIsStillRefused)
{
    const std::string strEncrypted = EncryptedFile();
    CRecordingHost host;
    EXPECT_EQ(RunOneJob(Settings(strEncrypted, m_folder / "out", GetParam().pszWrong, Direction::Decrypt), host),
              JobOutcome::Refused);
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_TRAILER_MISMATCH});
    EXPECT_TRUE(host.CodePages().empty());
    EXPECT_FALSE(PathExists(m_folder / "out"));
}

INSTANTIATE_TEST_SUITE_P(CodePages, EncryptedInCodePage, testing::ValuesIn(EncryptedFiles()),
                         [](const testing::TestParamInfo<EncryptedFileCase>& row) { return row.param.strName; });

TEST(PasswordCodePages, EveryOneIsKnownHereAndKeepsAscii)
{
    for (const PasswordCodePage& codePage : PasswordCodePages()) {
        SCOPED_TRACE(codePage.pszEncoding);
        EXPECT_EQ(codePage.pszEncoding, EncodingName(codePage.nNumber));
        EXPECT_TRUE(IsPasswordEncoding(codePage.pszEncoding));
        EXPECT_NO_THROW(PasswordOf(codePage.nNumber));
    }
}

TEST(PasswordEncodings, OnlyThoseThatKeepAsciiAndChangeNothingSilently)
{
    for (const char* pszName : {"UTF-8", "utf8", "cp1252", "WINDOWS-1251", "CP932", "ISO-8859-15"})
        EXPECT_TRUE(IsPasswordEncoding(pszName)) << pszName;
    for (const char* pszName : {"", "NO-SUCH-ENCODING", "UTF-16", "UTF-16LE", "UTF-32", "UTF-7", "IBM037",
                                "CP1252//TRANSLIT", "CP1252//IGNORE"})
        EXPECT_FALSE(IsPasswordEncoding(pszName)) << pszName;
}

// Converters are kept between calls: each call must still write what a fresh
// converter writes, whatever the calls before it left behind (a shift state after
// a failure mid-way, a byte order mark already written).
TEST(PasswordEncodings, EveryCallWritesWhatTheFirstDid)
{
    struct Row {
        const char* pszEncoding;
        const char* pszText;     // converts
        const char* pszFailing;  // fails after a character that changes the state
    };
    const Row rows[] = {
        {"ISO-2022-JP", "a\u6F22b", "\u6F22\u20AC"},  // kanji shift in, then no euro
        {"CP932", "\u6F22\u5B57", "\u6F22\u20AC"},
        {"CP1252", "Gr\u00FC\u00DFe", "\u00FC\u6F22"},
        {"UTF-16", "ab", "a\xFF"},  // a byte order mark on every call, and no UTF-8 after it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszEncoding);
        std::string strFirst;
        ASSERT_TRUE(EncodePassword(row.pszText, row.pszEncoding, strFirst));
        std::string strBytes;
        EXPECT_FALSE(EncodePassword(row.pszFailing, row.pszEncoding, strBytes));
        for (int nCall = 0; nCall < 2; ++nCall) {
            ASSERT_TRUE(EncodePassword(row.pszText, row.pszEncoding, strBytes));
            EXPECT_EQ(strBytes, strFirst);
        }
    }
}

struct MatchCase {
    const char* pszName;
    std::string strTyped;
    std::string strRecorded;
    bool bMatches;
    int nCodePage;
};

const MatchCase kMatches[] = {
    {"SameBytes", "zelta", "zelta", true, 0},
    {"UnencodedUtf8", "Grüße", "Grüße", true, 0},
    // A password file written in the code page by hand: its bytes as they are.
    {"BytesThatAreNoUtf8", "\x47\x72\xFC\xDF\x65", "\x47\x72\xFC\xDF\x65", true, 0},
    // 1250 writes the same bytes; the first code page tried wins.
    {"FirstCodePageWins", "Grüße", "\x47\x72\xFC\xDF\x65", true, 1252},
    {"PrecomposedLetterInTwoBytes", "ố", "\xF4\xEC", true, 1258},
    {"AsciiDiffers", "zelta", "Zelta", false, 0},
    {"NearMiss", "Grüsse", "\x47\x72\xFC\xDF\x65", false, 0},
    {"NoCodePageHasIt", "😀", "\x3F", false, 0},
    {"EmptyBoth", "", "", true, 0},
    {"EmptyTyped", "", "x", false, 0},
    // A zero byte inside must not end the comparison.
    {"ZeroByteInside", std::string("a\0b", 3), std::string("a\0c", 3), false, 0},
};

class RecordedPasswordMatching : public testing::TestWithParam<MatchCase> {};

TEST_P(RecordedPasswordMatching, FindsTheCodePageOrNone)
{
    const MatchCase& row = GetParam();
    const RecordedPasswordMatch match = MatchRecordedPassword(row.strTyped, row.strRecorded);
    EXPECT_EQ(match.bMatches, row.bMatches);
    EXPECT_EQ(match.nCodePage, row.nCodePage);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordedPasswordMatching, testing::ValuesIn(kMatches),
                         [](const auto& row) { return std::string(row.param.pszName); });

TEST(ShortestPasswordEncoding, TakesTheFewestBytesAnyCodePageNeeds)
{
    EXPECT_EQ(ShortestPasswordEncoding(""), 0u);
    EXPECT_EQ(ShortestPasswordEncoding("zelta"), 5u);
    EXPECT_EQ(ShortestPasswordEncoding("пароль"), 6u);
    EXPECT_EQ(ShortestPasswordEncoding("パスワード"), 10u);
    EXPECT_EQ(ShortestPasswordEncoding("€"), 1u);
    EXPECT_EQ(ShortestPasswordEncoding("😀"), 4u);
}

// Refused before anything is opened, with the one message.
struct RefusalCase {
    const char* pszName;
    std::string strPassword;
    const char* pszEncoding;
    int nExpected;
};

const std::string kCyrillic255 = [] {
    std::string str;
    for (int k = 0; k < 255; ++k)
        str += "ж";
    return str;
}();

const RefusalCase kRefusals[] = {
    {"CharacterTheCodePageLacks", "Grüße", "CP1251", MSG_PASSWORD_UNENCODABLE},
    {"BytesThatAreNoUtf8", "\x47\x72\xFC\xDF\x65", "CP1252", MSG_PASSWORD_UNENCODABLE},
    {"UnknownEncoding", "zelta", "NO-SUCH-ENCODING", MSG_PASSWORD_UNENCODABLE},
    {"TransliteratingSuffix", "Ā", "CP1252//TRANSLIT", MSG_PASSWORD_UNENCODABLE},
    {"LongerThanATrailerHoldsInTheCodePage", kCyrillic255 + "ж", "CP1251", MSG_PASSWORD_TOO_LONG},
};

class EncodingRefusal : public testing::TestWithParam<std::tuple<RefusalCase, Direction>> {};

TEST_P(EncodingRefusal, IsRefusedAndNothingIsWritten)
{
    const auto& [row, direction] = GetParam();
    CTempFolder folder;
    WriteFile(folder / "a", PatternBytes(100));
    JobSettings settings =
        MakeSettings(folder / "a", folder / "out", row.strPassword, TypeIndex(0), Method::BlockKeystream, direction);
    settings.strPasswordEncoding = row.pszEncoding;
    CRecordingHost host;
    EXPECT_EQ(RunOneJob(settings, host), JobOutcome::Refused);
    ASSERT_EQ(host.Events().size(), 1u) << "the refusal alone";
    EXPECT_EQ(host.Events()[0].nValue, row.nExpected);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a"});
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodingRefusal,
                         testing::Combine(testing::ValuesIn(kRefusals),
                                          testing::Values(Direction::Encrypt, Direction::Decrypt)),
                         [](const testing::TestParamInfo<std::tuple<RefusalCase, Direction>>& param) {
                             return std::string(std::get<0>(param.param).pszName) +
                                    (std::get<1>(param.param) == Direction::Encrypt ? "Encrypting" : "Decrypting");
                         });

class CodePagePasswordJob : public testing::Test {
protected:
    std::string Shared(const char* pszName) const { return TestDataPath(std::string("vectors/") + pszName); }

    // The shared file made with "пароль" in code page 1251, method 0, "Type 7".
    JobSettings Cp1251Decryption(const std::string& strSource, const std::string& strPassword) const
    {
        return MakeSettings(strSource, m_folder / "out", strPassword, TypeIndex(6), Method::BlockKeystream,
                            Direction::Decrypt);
    }

    // The same file without its trailer, as a download cut short might leave it.
    std::string Cp1251WithoutTrailer() const
    {
        Bytes bytes = ReadFile(Shared("m0-type7-cp1251.enc"));
        bytes.resize(ReadFile(Shared("plain-100.bin")).size());
        WriteFile(m_folder / "bare", bytes);
        return m_folder / "bare";
    }

    CTempFolder m_folder;
};

// The limit is on the bytes the job keys with: 255 letters of one byte each in
// their code page, though twice as many in UTF-8.
TEST_F(CodePagePasswordJob, PasswordOf255BytesInItsCodePageIsRecordedAndMatched)
{
    WriteFile(m_folder / "a", PatternBytes(300));
    JobSettings settings =
        MakeSettings(m_folder / "a", m_folder / "a.enc", kCyrillic255, TypeIndex(2), Method::Lfsr, Direction::Encrypt);
    settings.strPasswordEncoding = "CP1251";
    CRecordingHost host;
    ASSERT_EQ(RunOneJob(settings, host), JobOutcome::Done);
    EXPECT_EQ(RecordedPassword(m_folder / "a.enc"), std::string(255, '\xE6'));

    CRecordingHost hostBack;
    ASSERT_EQ(RunOneJob(MakeSettings(m_folder / "a.enc", m_folder / "back", kCyrillic255, TypeIndex(2), Method::Lfsr,
                                     Direction::Decrypt),
                        hostBack),
              JobOutcome::Done);
    EXPECT_EQ(ReadFile(m_folder / "back"), PatternBytes(300));
    EXPECT_EQ(hostBack.CodePages(), std::vector<int>{1251});
}

// Without a password encoding, encrypting keys with the UTF-8 bytes: the letters
// that would fit in their code page do not.
TEST_F(CodePagePasswordJob, EncryptingWithoutAnEncodingCountsTheUtf8Bytes)
{
    WriteFile(m_folder / "a", PatternBytes(300));
    CRecordingHost host;
    EXPECT_EQ(RunOneJob(MakeSettings(m_folder / "a", m_folder / "a.enc", kCyrillic255, TypeIndex(2), Method::Lfsr,
                                     Direction::Encrypt),
                        host),
              JobOutcome::Refused);
    EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_PASSWORD_TOO_LONG});
    EXPECT_FALSE(PathExists(m_folder / "a.enc"));
}

// Too long as typed and matching nothing: no question whether to go on that a
// refusal would follow.
TEST_F(CodePagePasswordJob, LongPasswordThatMatchesNothingIsRefusedWithoutAsking)
{
    for (const std::string& strSource : {Shared("m0-type7-cp1251.enc"), Cp1251WithoutTrailer()}) {
        SCOPED_TRACE(strSource);
        CRecordingHost host;
        host.m_forceAnswer = ForceAnswer::DecryptAnyway;
        EXPECT_EQ(RunOneJob(Cp1251Decryption(strSource, "x" + kCyrillic255.substr(2)), host), JobOutcome::Refused);
        EXPECT_EQ(host.MessageIds(), std::vector<int>{MSG_PASSWORD_TOO_LONG});
        for (const CRecordingHost::Event& event : host.Events())
            EXPECT_NE(event.kind, CRecordingHost::Kind::Ask);
        EXPECT_FALSE(PathExists(m_folder / "out"));
    }
}

struct ForcedCase {
    const char* pszName;
    bool bTrailer;
    const char* pszEncoding;
    bool bPlain;  // the plain file comes out
    std::vector<int> codePages;
};

// Without a trailer nothing tells the code page: the bytes as given, in the
// chosen encoding. With one, forcing does not keep the job from the bytes it records.
const ForcedCase kForced[] = {
    {"NoTrailerInTheChosenEncoding", false, "CP1251", true, {}},
    {"NoTrailerAsUtf8", false, "", false, {}},
    {"TrailerFoundWhenForced", true, "", true, {1251}},
    {"TrailerMatchesTheChosenEncoding", true, "CP1251", true, {}},
};

class ForcedDecryption : public CodePagePasswordJob, public testing::WithParamInterface<ForcedCase> {};

TEST_P(ForcedDecryption, KeysWithTheRightBytes)
{
    const ForcedCase& row = GetParam();
    JobSettings settings =
        Cp1251Decryption(row.bTrailer ? Shared("m0-type7-cp1251.enc") : Cp1251WithoutTrailer(), "пароль");
    settings.strPasswordEncoding = row.pszEncoding;
    settings.bForce = true;
    CRecordingHost host;
    ASSERT_EQ(RunOneJob(settings, host), JobOutcome::Done);
    EXPECT_EQ(ReadFile(m_folder / "out") == ReadFile(Shared("plain-100.bin")), row.bPlain);
    EXPECT_EQ(host.CodePages(), row.codePages);
}

INSTANTIATE_TEST_SUITE_P(Cases, ForcedDecryption, testing::ValuesIn(kForced),
                         [](const auto& row) { return std::string(row.param.pszName); });

// A password of ASCII alone is the same in every code page: a file made with
// any of them as password encoding is the one made without.
TEST_F(CodePagePasswordJob, AsciiPasswordGivesTheSameFileInEveryCodePage)
{
    for (const PasswordCodePage& codePage : PasswordCodePages()) {
        SCOPED_TRACE(codePage.pszEncoding);
        JobSettings settings = MakeSettings(Shared("plain-100.bin"), m_folder / "out", "zelta-vector-0", TypeIndex(3),
                                            Method::BlockKeystream, Direction::Encrypt);
        settings.strPasswordEncoding = codePage.pszEncoding;
        CRecordingHost host;
        ASSERT_EQ(RunOneJob(settings, host), JobOutcome::Done);
        EXPECT_EQ(ReadFile(m_folder / "out"), ReadFile(Shared("m0-type4.enc")));
    }
}

}  // namespace
