// The progress line is cut to the terminal's columns, never to its bytes: a
// line that takes more columns than the terminal has wraps, and a wrapped line
// cannot be rewritten in place.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "cli/progress_line.h"

namespace {

class CLocaleOfCharacters {
public:
    explicit CLocaleOfCharacters(const char* pszLocale) : m_strBefore(std::setlocale(LC_CTYPE, nullptr))
    {
        m_bSet = std::setlocale(LC_CTYPE, pszLocale) != nullptr;
    }
    ~CLocaleOfCharacters() { std::setlocale(LC_CTYPE, m_strBefore.c_str()); }
    CLocaleOfCharacters(const CLocaleOfCharacters&) = delete;
    CLocaleOfCharacters& operator=(const CLocaleOfCharacters&) = delete;
    bool Set() const { return m_bSet; }

private:
    std::string m_strBefore;
    bool m_bSet = false;
};

struct WidthCase {
    const char* pszName;
    const char* pszLocale;
    std::string strText;
    size_t nWidth;
    std::string strShown;
};

class FitToColumnsTest : public testing::TestWithParam<WidthCase> {};

TEST_P(FitToColumnsTest, CutsAtTheTerminalsColumns)
{
    const WidthCase& row = GetParam();
    const CLocaleOfCharacters locale(row.pszLocale);
    if (!locale.Set())
        GTEST_SKIP() << row.pszLocale << " is not installed";
    EXPECT_EQ(FitToColumns(row.strText, row.nWidth), row.strShown);
}

// "ファイル" is four wide characters, eight columns; "กิ" a Thai consonant and
// a vowel mark that takes no column of its own.
const WidthCase kWidthCases[] = {
    {"AsciiFits", "C.UTF-8", "file 1 of 2", 11, "file 1 of 2"},
    {"AsciiCut", "C.UTF-8", "file 1 of 2", 6, "file 1"},
    {"WideCharactersTakeTwoColumns", "C.UTF-8", "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB", 5,
     "\xE3\x83\x95\xE3\x82\xA1"},
    {"CombiningMarkStaysWithItsLetter", "C.UTF-8", "\xE0\xB8\x81\xE0\xB8\xB4x", 1, "\xE0\xB8\x81\xE0\xB8\xB4"},
    {"UnreadableBytesCountAColumnEach", "C",
     "\xE3\x83\x95"
     "ab",
     4,
     "\xE3\x83\x95"
     "a"},
};

INSTANTIATE_TEST_SUITE_P(Texts, FitToColumnsTest, testing::ValuesIn(kWidthCases),
                         [](const testing::TestParamInfo<WidthCase>& rowInfo) { return rowInfo.param.pszName; });

}  // namespace
