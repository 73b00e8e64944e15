/*
 * Checks how message texts get their arguments. FillPlaceholder fills one unnumbered conversion,
 * FillPlaceholders fills numbered ones from a list, and MessageArgumentsFit decides at compile
 * time which argument types a message accepts. FormatMessageArgs, FormatMessage and
 * FormatMessageInt build the final texts from LoadMessage, and arguments holding percent signs
 * must reach the output unchanged. CProgressTitle must give the same title as formatting the
 * message directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "res/message_format.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "res/progress_title.h"

namespace {

TEST(FillPlaceholder, FillsTheFirstPlaceholderAndUndoublesPercents)
{
    // Only the first conversion of the asked kind is filled; other conversions, a second %s and a
    // trailing lone '%' stay as written, while each %% becomes %.
    const struct {
        const char* pszFormat;
        char cConversion;
        const char* pszArgument;
        const char* pszExpected;
    } cases[] = {
        {"%s", 's', "x", "x"},
        {"File \"%s\" is missing.", 's', "/tmp/a b", "File \"/tmp/a b\" is missing."},
        {"%d%% - Zelta Crypt", 'd', "37", "37% - Zelta Crypt"},
        {"no placeholder", 's', "x", "no placeholder"},
        {"%%s stays", 's', "x", "%s stays"},
        {"%d is not %s", 's', "x", "%d is not x"},
        {"%s and %s", 's', "x", "x and %s"},
        {"ends in %", 's', "x", "ends in %"},
        {"", 'd', "1", ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.pszFormat);
        EXPECT_EQ(FillPlaceholder(test.pszFormat, test.cConversion, test.pszArgument), test.pszExpected);
    }
}

TEST(FillPlaceholders, FillsNumberedPlaceholdersInTheirTextsOrder)
{
    // An unnumbered placeholder takes the first argument. A number with no argument, one outside 1
    // to 9 or one with an unknown conversion stays as written, and inserted arguments are not
    // scanned again, so their %% stays doubled.
    const struct {
        const char* pszFormat;
        std::vector<std::string> arguments;
        const char* pszExpected;
    } cases[] = {
        {"%1$s: %2$s", {"a", "b"}, "a: b"},
        {"%2$s before %1$s", {"a", "b"}, "b before a"},
        {"%1$s, %1$s", {"a"}, "a, a"},
        {"%1$d%%", {"42"}, "42%"},
        {"%s and %d", {"a"}, "a and a"},
        {"%%1$s is %1$s", {"a"}, "%1$s is a"},
        {"%1$s %2$s", {"a"}, "a %2$s"},
        {"%3$x %0$s %10$s %", {"a"}, "%3$x %0$s %10$s %"},
        {"<%1$s|%2$d>", {"%2$d$%%", "%1$s"}, "<%2$d$%%|%1$s>"},
        {"no placeholder", {"a"}, "no placeholder"},
        {"", {}, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.pszFormat);
        EXPECT_EQ(FillPlaceholders(test.pszFormat, test.arguments), test.pszExpected);
    }
}

// Which arguments a message takes is settled where the call is compiled.
static_assert(MessageArgumentsFit<MSG_CLI_CHECK_MATCH_IN_CODE_PAGE, std::string, int>);
// Either string type fits a text placeholder and a 64-bit integer fits a number, but the order and
// the count of arguments must match exactly.
static_assert(MessageArgumentsFit<MSG_CLI_CHECK_MATCH_IN_CODE_PAGE, const char*, int64_t>);
static_assert(!MessageArgumentsFit<MSG_CLI_CHECK_MATCH_IN_CODE_PAGE, int, std::string>);
static_assert(!MessageArgumentsFit<MSG_CLI_CHECK_MATCH_IN_CODE_PAGE, std::string>);
static_assert(!MessageArgumentsFit<MSG_CLI_CHECK_MATCH_IN_CODE_PAGE, std::string, int, int>);
static_assert(!MessageArgumentsFit<MSG_CLI_NO_COMMAND, std::string>);
static_assert(MessageArgumentsFit<MSG_CLI_NO_COMMAND>);
static_assert(MessageArgumentsFit<MSG_SOURCE_MISSING, std::string>);
// bool and char are refused for a number even though both convert to int.
static_assert(!MessageArgumentsFit<MSG_PROGRESS_TITLE, bool>);
static_assert(!MessageArgumentsFit<MSG_PROGRESS_TITLE, char>);

TEST(FormatMessageArgs, FillsEachPlaceholderAndCopiesTheArgumentsAsTheyStand)
{
    const std::string strHostile = "/tmp/100%s%1$s%2$d%%$x";
    const std::string strText = FormatMessageArgs<MSG_CLI_CHECK_MATCH_IN_CODE_PAGE>(strHostile, 1252);
    // Position 0 shows that the path is copied whole at the very start of the text.
    EXPECT_EQ(strText.find(strHostile), 0U) << strText;
    EXPECT_NE(strText.find("1252"), std::string::npos) << strText;
    // The text loses its two numbered placeholders, four characters each such as %1$s, and gains
    // the path and the four digits of 1252.
    EXPECT_EQ(strText.size(), LoadMessage(MSG_CLI_CHECK_MATCH_IN_CODE_PAGE).size() - 8 + strHostile.size() + 4);
    // The window's one-placeholder texts fill as FormatMessage fills them.
    EXPECT_EQ(FormatMessageArgs<MSG_SOURCE_MISSING>(strHostile), FormatMessage(MSG_SOURCE_MISSING, strHostile));
    EXPECT_EQ(FormatMessageArgs<MSG_PROGRESS_TITLE>(37), FormatMessageInt(MSG_PROGRESS_TITLE, 37));
}

// A path or a system's reason is data, never a format: conversions in it are
// copied, not carried out.
TEST(FormatMessage, CopiesTheArgumentAsItStands)
{
    const std::string strHostile = "/tmp/100%s%n%d%%x\\";
    const std::string strText = FormatMessage(MSG_SOURCE_MISSING, strHostile);
    EXPECT_NE(strText.find(strHostile), std::string::npos) << strText;
    // Only the two characters of %s leave the text, so the length matches only if nothing in the
    // path was expanded.
    EXPECT_EQ(strText.size(), LoadMessage(MSG_SOURCE_MISSING).size() - 2 + strHostile.size());
}

TEST(FormatMessage, LeavesAMessageWithoutPlaceholderAlone)
{
    EXPECT_EQ(FormatMessage(MSG_SOURCE_EMPTY, "ignored"), LoadMessage(MSG_SOURCE_EMPTY));
    // An id with no message, such as 2012, formats to empty text.
    EXPECT_EQ(FormatMessage(2012, "ignored"), "");
}

TEST(FormatMessage, ProgressTitleShowsThePercentage)
{
    const std::string strTitle = FormatMessageInt(MSG_PROGRESS_TITLE, 37);
    EXPECT_NE(strTitle.find("37"), std::string::npos) << strTitle;
    // Hosts that hand the text to snprintf get the same title.
    char szTitle[200];
    std::snprintf(szTitle, sizeof szTitle, LoadMessage(MSG_PROGRESS_TITLE).c_str(), 37);
    EXPECT_EQ(strTitle, szTitle);
}

// The window's title and the command line's progress line, made from the text
// kept after its first use.
TEST(ProgressTitle, IsTheFormattedMessageForEveryPercentage)
{
    CProgressTitle title;
    // 0 comes again at the end, so a percentage shown before must give the same title a second
    // time.
    for (const int32_t nPercent : {0, 37, 100, 0}) {
        EXPECT_EQ(title.For(nPercent), FormatMessageInt(MSG_PROGRESS_TITLE, nPercent));
    }
}

}  // namespace
