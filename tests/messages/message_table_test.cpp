#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "res/message_catalogue.h"
#include "res/message_ids.h"
#include "res/message_rules.h"
#include "res/messages.h"

namespace {

class MessageTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_catalogue = ReadMessageCatalogueFile(ZELTA_MESSAGE_CATALOGUE); }

    static MessageCatalogue s_catalogue;
};

MessageCatalogue MessageTable::s_catalogue;

std::vector<int32_t> ExpectedIds()
{
    std::vector<int32_t> ids;
    for (int32_t nId = 2000; nId <= 2017; ++nId) {
        if (nId != 2012) {
            ids.push_back(nId);
        }
    }
    for (int32_t nId = 3000; nId <= 3030; ++nId) {
        ids.push_back(nId);
    }
    // The password and the old platform's code pages.
    for (int32_t nId = 3031; nId <= 3032; ++nId) {
        ids.push_back(nId);
    }
    // Several files in one call, the window following a source's settings, a
    // planted stream, and the password named wrong.
    for (int32_t nId = 3040; nId <= 3046; ++nId) {
        ids.push_back(nId);
    }
    // A file that is no regular one, and a trailer whose type nobody can choose.
    for (int32_t nId = 3050; nId <= 3051; ++nId) {
        ids.push_back(nId);
    }
    // What a batch that works through folders leaves out, and the folders it
    // cannot read or make.
    for (int32_t nId = 3060; nId <= 3067; ++nId) {
        ids.push_back(nId);
    }
    // The command line: its lines, wrong usage, --help, the password, around the
    // jobs, info and check; both programs' licence; then the window's command
    // line, tooltip, progress value and path hint, and what it asks before a job,
    // its tooltips and its second link.
    for (const auto& [nFirst, nLast] :
         {std::pair{3100, 3138}, std::pair{3140, 3147}, std::pair{3150, 3158}, std::pair{3160, 3171},
          std::pair{3180, 3185}, std::pair{3190, 3190}, std::pair{3200, 3206}, std::pair{3210, 3212},
          std::pair{3240, 3250}, std::pair{3260, 3272}, std::pair{3300, 3308}, std::pair{3310, 3313}}) {
        for (int32_t nId = nFirst; nId <= nLast; ++nId) {
            ids.push_back(nId);
        }
    }
    // The clause forms of the messages that the command line sets between a
    // file's name and the system's reason, 1000 above them.
    for (const auto& [nFirst, nLast] :
         {std::pair{4004, 4005}, std::pair{4007, 4018}, std::pair{4020, 4025}, std::pair{4031, 4032},
          std::pair{4040, 4043}, std::pair{4045, 4045}, std::pair{4050, 4051}, std::pair{4060, 4067}}) {
        for (int32_t nId = nFirst; nId <= nLast; ++nId) {
            ids.push_back(nId);
        }
    }
    return ids;
}

// The conversions of a format text in order, "%%" left out; '?' for a '%' at the end.
std::string Conversions(const std::string& strText)
{
    std::string strConversions;
    for (size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] != '%') {
            continue;
        }
        const char cNext = i + 1 < strText.size() ? strText[i + 1] : '?';
        if (cNext != '%') {
            strConversions += cNext;
        }
        ++i;
    }
    return strConversions;
}

TEST_F(MessageTable, CatalogueHoldsExactlyTheMessagesInUse)
{
    std::vector<int32_t> ids;
    for (const auto& entry : s_catalogue) {
        ids.push_back(entry.first);
    }
    EXPECT_EQ(ids, ExpectedIds());
}

TEST_F(MessageTable, EveryMessageDecodesToItsCatalogueText)
{
    for (const auto& [nId, message] : s_catalogue) {
        const std::string& strText = message.strText;
        SCOPED_TRACE(nId);
        EXPECT_FALSE(strText.empty());
        EXPECT_EQ(LoadMessage(nId), strText);
    }
}

// snprintf in a host must find exactly the argument it is given, and a text
// shown without formatting must not show a doubled percent sign. Every other
// format numbers its placeholders, so that a translation can reorder them.
TEST_F(MessageTable, FormatsHoldExactlyTheirPlaceholder)
{
    const std::map<int32_t, std::string> formats = {
        {MSG_PROGRESS_TITLE, "d"},     {MSG_SOURCE_MISSING, "s"},      {MSG_READ_FAILED, "s"},
        {MSG_WRITE_FAILED, "s"},       {MSG_NO_BROWSER, "s"},          {MSG_PASSWORD_CODE_PAGE, "s"},
        {MSG_READ_FAILED_CLAUSE, "s"}, {MSG_WRITE_FAILED_CLAUSE, "s"}, {MSG_PASSWORD_CODE_PAGE_CLAUSE, "s"},
    };
    for (const auto& [nId, message] : s_catalogue) {
        const std::string& strText = message.strText;
        SCOPED_TRACE(nId);
        const auto it = formats.find(nId);
        if (it != formats.end()) {
            EXPECT_EQ(Conversions(strText), it->second);
        } else if (MessageArgumentKinds(static_cast<MessageId>(nId)).empty()) {
            EXPECT_EQ(strText.find('%'), std::string::npos);
        } else {
            EXPECT_EQ(Conversions(strText).find_first_not_of("123456789"), std::string::npos) << strText;
        }
    }
}

// The code's calls are checked against what the build wrote for each message.
TEST_F(MessageTable, GeneratedArgumentKindsAreWhatEachTextTakes)
{
    for (const auto& [nId, message] : s_catalogue) {
        SCOPED_TRACE(nId);
        EXPECT_EQ(MessageArgumentKinds(static_cast<MessageId>(nId)), PlaceholderKinds(message.strText));
    }
}

// The file dialogs take pairs of description and pattern, ending in "||".
TEST_F(MessageTable, FileFilterIsInPairs)
{
    const std::string strFilter = LoadMessage(MSG_FILE_FILTER);
    ASSERT_GE(strFilter.size(), 2U);
    EXPECT_EQ(strFilter.substr(strFilter.size() - 2), "||");
    const std::string strPairs = strFilter.substr(0, strFilter.size() - 2);
    EXPECT_EQ(std::count(strPairs.begin(), strPairs.end(), '|') % 2, 1) << strFilter;
    EXPECT_EQ(strPairs.find("||"), std::string::npos) << strFilter;
}

TEST_F(MessageTable, LibraryHoldsNoPlainText)
{
    std::ifstream in(ZELTA_MESSAGES_LIBRARY, std::ios::binary);
    ASSERT_TRUE(in) << ZELTA_MESSAGES_LIBRARY;
    const std::string strLibrary((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(strLibrary.empty());
    size_t nChecked = 0;
    for (const auto& [nId, message] : s_catalogue) {
        const std::string& strText = message.strText;
        if (strText.size() >= 8) {
            SCOPED_TRACE(nId);
            EXPECT_EQ(strLibrary.find(strText), std::string::npos) << strText;
            ++nChecked;
        }
    }
    EXPECT_GT(nChecked, 20U);
}

}  // namespace
