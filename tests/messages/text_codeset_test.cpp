// The messages in a terminal's codeset: the codeset a locale's name gives, well
// formed UTF-8, and the conversion that either gives every character or leaves
// the text to English.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "res/text_codeset.h"

namespace {

TEST(TextCodeset, IsReadFromALocalesName)
{
    // The codeset is what lies between the dot and any '@'. A name with no dot gives an empty
    // codeset.
    EXPECT_EQ(CodesetOfLocaleName("de_DE.UTF-8"), "UTF-8");
    EXPECT_EQ(CodesetOfLocaleName("de_DE.ISO-8859-15@euro"), "ISO-8859-15");
    EXPECT_EQ(CodesetOfLocaleName("ja_JP.eucJP"), "eucJP");
    EXPECT_EQ(CodesetOfLocaleName("de_DE@euro"), "");
    EXPECT_EQ(CodesetOfLocaleName("C"), "");
    // Case and a hyphen do not matter to IsUtf8Codeset, but UTF-16 is not UTF-8.
    for (const char* pszUtf8 : {"UTF-8", "utf8", "utf-8", "UTF8"})
        EXPECT_TRUE(IsUtf8Codeset(pszUtf8)) << pszUtf8;
    for (const char* pszOther : {"ISO-8859-1", "ANSI_X3.4-1968", "UTF-16", ""})
        EXPECT_FALSE(IsUtf8Codeset(pszOther)) << pszOther;
}

TEST(TextCodeset, KnowsWellFormedUtf8)
{
    // One-, two-, three- and four-byte sequences, plus the empty string.
    for (const char* pszGood : {"", "ASCII",
                                "Gr\xC3\xB6\xC3\x9F"
                                "e",
                                "\xE2\x80\x9E", "\xF0\x9F\x94\x92"})
        EXPECT_TRUE(IsUtf8Text(pszGood)) << pszGood;
    const char* const apszBad[] = {
        "\xC3",              // cut short
        "\x80",              // a continuation alone
        "\xC0\xAF",          // overlong
        "\xE0\x80\xAF",      // overlong
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
        "\xFF",
        "\xE2\x28\xA1",  // a continuation missing
    };
    for (const char* pszBad : apszBad)
        EXPECT_FALSE(IsUtf8Text(pszBad)) << pszBad;
}

// TextInCodeset gives nullopt when even one character has no exact or transliterated form, or when
// iconv does not know the codeset. A question mark that was already in the text does not count as
// a failed character.
TEST(TextCodeset, ConvertsOrLeavesTheTextToEnglish)
{
    const struct {
        const char* pszName;
        std::string strText;
        const char* pszCodeset;
        std::optional<std::string> expected;
    } cases[] = {
        {"exact",
         "Schlie\xC3\x9F"
         "en",
         "ISO-8859-1",
         "Schlie\xDF"
         "en"},
        {"transliterated where a character is missing",
         "\xE2\x80\x9E"
         "Ziel\xE2\x80\x9C ge\xC3\xB6"
         "ffnet",
         "ISO-8859-1",
         ",,Ziel\" ge\xF6"
         "ffnet"},
        {"a script transliterated", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB", "ISO-8859-1", "Fajl"},
        {"a script the codeset lacks", "\xE6\x97\xA5\xE6\x9C\xAC", "ISO-8859-1", std::nullopt},
        {"a question mark of its own stays", "Ersetzen?", "ISO-8859-1", "Ersetzen?"},
        {"a shift state ended", "\xE6\x97\xA5\xE6\x9C\xAC", "ISO-2022-JP", "\x1B$BF|K\\\x1B(B"},
        {"a codeset iconv does not know", "Fertig", "NO-SUCH-CODESET", std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.pszName);
        EXPECT_EQ(TextInCodeset(test.strText, test.pszCodeset), test.expected);
    }
}

}  // namespace
