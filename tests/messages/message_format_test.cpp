#include <gtest/gtest.h>

#include <string>

#include "res/message_format.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "res/progress_title.h"

namespace {

TEST(FillPlaceholder, FillsTheFirstPlaceholderAndUndoublesPercents)
{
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

// A path or a system's reason is data, never a format: conversions in it are
// copied, not carried out.
TEST(FormatMessage, CopiesTheArgumentAsItStands)
{
    const std::string strHostile = "/tmp/100%s%n%d%%x\\";
    const std::string strText = FormatMessage(MSG_SOURCE_MISSING, strHostile);
    EXPECT_NE(strText.find(strHostile), std::string::npos) << strText;
    EXPECT_EQ(strText.size(), LoadMessage(MSG_SOURCE_MISSING).size() - 2 + strHostile.size());
}

TEST(FormatMessage, LeavesAMessageWithoutPlaceholderAlone)
{
    EXPECT_EQ(FormatMessage(MSG_SOURCE_EMPTY, "ignored"), LoadMessage(MSG_SOURCE_EMPTY));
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
    for (const int32_t nPercent : {0, 37, 100, 0}) {
        EXPECT_EQ(title.For(nPercent), FormatMessageInt(MSG_PROGRESS_TITLE, nPercent));
    }
}

}  // namespace
